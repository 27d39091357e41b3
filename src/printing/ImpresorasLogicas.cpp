/*
 * Keeps logical printer definitions in two places, fixed-column rows of the parameter table and
 * the values of this terminal, and works out the choices offered when one is edited.
 * GrabaDefinicion drives a save: ArmaFilas lays a Definicion out in columns, GuardaFilas stores
 * the rows, and GrabaValoresTerminal then writes the terminal's side. LeeDefinicion goes the other
 * way, so the column positions and value names it reads must match the ones written, and
 * CargaImpresorasLogicas relies on the same columns for its list. The remaining functions scan
 * ports, list font sizes, papers and bins, and hold the tables of fiscal models. The connection,
 * the table name and the company parameters are shared global state.
 */
#include "printing/ImpresorasLogicas.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"
#include "printing/ImpresoraLogica.h"
#include "printing/RutinasImpresion.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace ImpresorasLogicas {

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace RI = RutinasImpresion;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace {
// The table name comes from the configuration, with TABLAS used while none is set.
QString Tabla() { return CI::TablaParametros.isEmpty() ? QStringLiteral("TABLAS") : CI::TablaParametros; }
// Pads with zeros to three digits, so 7 gives "007"; a number above 999 comes out longer, since
// nothing is cut.
QString Tres(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
} // namespace

// The key is seven characters of prefix plus one digit for the kind, so ordering by CLAVE returns
// the rows of a code as kinds 0, 1, 2, 3. The wildcard at the end leaves the kind open, which is
// why GuardaFilas checks each key it gets back.
QString PreparoSQL(const QString& codigo)
{
    const QString patron = codigo.isEmpty() ? QStringLiteral("LPTS1") + CI::Comodin : RI::PrefijoImpresora(codigo) + CI::Comodin;
    return QStringLiteral("SELECT CLAVE,FUNCION FROM ") + Tabla() + QStringLiteral(" WHERE CLAVE LIKE ") + Comillas(patron)
        + QStringLiteral(" ORDER BY CLAVE");
}

// Builds one list row per kind-0 definition, joining the stored columns with what this terminal
// has set. On the error the rows already loaded stay in filas, so a caller that gets false still
// holds the first 201.
bool CargaImpresorasLogicas(std::vector<FilaLista>& filas, const QStringList& instaladas)
{
    filas.clear();
    for (const auto& [codigo, funcion] : RI::ImpresorasDefinidas()) {
        // Tested before the row is added: the 201st printer still goes in, and the 202nd raises
        // the message.
        if (int(filas.size()) >= MaximoImpresoras) {
            Interfaz::MsgBox(QStringLiteral("Subíndice fuera del intervalo") + Interfaz::DosLineas() + QStringLiteral("Error Nº: 9"),
                             Interfaz::vbCritical, QStringLiteral("Carga Impresoras Logicas"));
            return false;
        }
        // Padding guarantees that the fixed positions read below exist even when the stored text
        // is short.
        const QString f = funcion.leftJustified(100, QLatin1Char(' '));
        FilaLista fila;
        fila.codigo = codigo;
        fila.descripcion = Vb::Mid(f, 1, 30).trimmed();
        const QString t = Vb::Mid(f, 36, 1);
        // Position 36 holds the type. A code other than 9, 1 or 5 leaves the column empty here,
        // while LeeDefinicion treats such a printer as Windows.
        fila.tipo = t == QLatin1String("9") ? QStringLiteral("Windows") : t == QLatin1String("1") ? QStringLiteral("DOS")
                  : t == QLatin1String("5")                             ? QStringLiteral("Fiscal")
                                                                        : QString();
        // An empty value name asks for the value that marks the printer as enabled on this
        // terminal; its text then replaces the stored description in the list.
        const QString habilitada = RI::LeerImpresoraLocal(codigo, QString());
        if (habilitada.isEmpty()) {
            fila.observaciones = QStringLiteral("No Habilitada");
        } else {
            fila.descripcion = habilitada;
            fila.observaciones = QStringLiteral("Habilitada");
            if (t == QLatin1String("9")) {
                QString nombre = RI::LeerImpresoraLocal(codigo, QStringLiteral("Nombre"));
                // The device name set on this terminal wins; without one, positions 37 to 59 of
                // the row are used.
                if (nombre.isEmpty()) nombre = Vb::Mid(f, 37, 23).trimmed();
                // The comparison is exact, case included, so a device name that differs in one
                // letter from the installed one shows as not found.
                fila.observaciones = instaladas.contains(nombre) ? nombre : QStringLiteral("No Encontrada");
            } else if (t == QLatin1String("5")) {
                fila.observaciones = RI::LeerImpresoraLocal(codigo, QStringLiteral("Marca")) + QStringLiteral(" / ")
                    + RI::LeerImpresoraLocal(codigo, QStringLiteral("Modelo"));
            }
        }
        filas.push_back(fila);
    }
    return true;
}

// Finds out which of the four keys exist, then updates or inserts each row inside one transaction.
// The position in funciones is the kind digit of the key: with code "01", element 2 is stored
// under "LPTS1012".
bool GuardaFilas(const QString& codigo, const std::array<QString, 4>& funciones, const QString& modo)
{
    clsConexion& con = *CI::ConexionGestion;
    const QString prefijo = RI::PrefijoImpresora(codigo);
    // All four flags start false, so mode "N" skips the query and every row goes through INSERT.
    std::array<bool, 4> existe{};
    if (modo != QLatin1String("N")) {
        Recordset rs;
        if (RutinasBaseDatos::AbrirRecordset(rs, PreparoSQL(codigo), CI::TipoCursorGestion, CI::UbicacionCursorGestion, con))
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString clave = rs.Texto(QStringLiteral("CLAVE"));
                const int tipo = clave.mid(7, 1).toInt();
                // A LIKE pattern can bring back keys that merely resemble the wanted ones. Only an
                // exact seven-character prefix followed by a single kind character may count,
                // otherwise a missing row would be updated instead of inserted.
                if (clave.left(7) == prefijo && clave.size() == 8 && tipo >= 0 && tipo <= 3) existe[size_t(tipo)] = true;
            }
        rs.Close();
    }
    // the four rows are one definition: all of them or none
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"), true);
    for (int k = 0; k < 4; ++k) {
        const QString clave = prefijo + QString::number(k);
        // Both steps are needed to store exactly 100 characters: the first fills a short row with
        // blanks, the second cuts a long one.
        const QString f = funciones[size_t(k)].leftJustified(100, QLatin1Char(' ')).left(100);
        const bool ok = existe[size_t(k)]
            ? RutinasBaseDatos::Ejecutar(QStringLiteral(" UPDATE ") + Tabla() + QStringLiteral(" SET FUNCION=") + Comillas(f)
                                             + QStringLiteral(" WHERE CLAVE = ") + Comillas(clave),
                                         con, QStringLiteral("Actualiza Tablas"))
            : RutinasBaseDatos::Ejecutar(QStringLiteral(" INSERT INTO ") + Tabla() + QStringLiteral("(CLAVE,FUNCION) VALUES (")
                                             + Comillas(clave) + QStringLiteral(",") + Comillas(f) + QStringLiteral(")"),
                                         con, QStringLiteral("Graba Tablas"));
        // The first statement that fails undoes the ones before it, so a definition is not left
        // with rows from two different saves.
        if (!ok) {
            RutinasBaseDatos::Transaccion(con, QStringLiteral("R"), true);
            return false;
        }
    }
    RutinasBaseDatos::Transaccion(con, QStringLiteral("C"), true);
    return true;
}

// The checks run from cheapest to most final: blank code, user, confirmation. The result is false
// both when the deletion is refused or cancelled and when the statement fails.
bool EliminaImpresora(const QString& codigo, const QString& descripcion, const QString& titulo)
{
    if (codigo.trimmed().isEmpty()) return false;
    if (RG::UsuarioActual.Codigo.trimmed() != QLatin1String("DOVOZ")) {
        Interfaz::MsgBox(QStringLiteral("Esta opción sólo está habilitada para el Supervisor Administrativo (Usuario DOVOZ)."),
                         Interfaz::vbCritical, titulo);
        return false;
    }
    // The second button is the default, so pressing Enter without reading answers No.
    const int r = Interfaz::MsgBox(QStringLiteral("Si elimina la impresora ") + descripcion + Interfaz::Linea()
                                       + QStringLiteral("Ninguna terminal podra utilizarla.") + Interfaz::DosLineas()
                                       + QStringLiteral("Está seguro que desea eliminar la impresora ?"),
                                   Interfaz::vbExclamation | Interfaz::vbYesNo | Interfaz::vbDefaultButton2, titulo);
    if (r != Interfaz::vbYes) return false;
    // The range runs from the prefix plus "0" to the prefix plus "z", which takes in kinds 0 to 3
    // with one statement. For code "01" that is "LPTS1010" to "LPTS101z"; left(7) below drops the
    // digit added here.
    const QString clave = RI::PrefijoImpresora(codigo) + QStringLiteral("0");
    const bool ok = RutinasBaseDatos::Ejecutar(CI::SentenciaDeleteFrom + QStringLiteral(" ") + Tabla()
                                                   + QStringLiteral(" WHERE CLAVE>=") + Comillas(clave)
                                                   + QStringLiteral(" AND CLAVE<=") + Comillas(clave.left(7) + QStringLiteral("z")),
                                               *CI::ConexionGestion, QStringLiteral("Borrar Tablas"));
    RI::BorraImpresoraLocal(codigo);
    return ok;
}

// Only this terminal's values go; the rows in the table stay, so other terminals keep the printer.
// Cancel is the default button.
bool Inhabilita(const QStringList& codigos)
{
    const int r = Interfaz::MsgBox(
        QStringLiteral("Esta opción deshabilita la(s) impresora(s) seleccionada(s) en esta computadora.") + Interfaz::DosLineas()
            + QStringLiteral("Si usted continua con este proceso no tendrá habilitada(s) la(s) impresora(s) seleccionada(s) en esta computadora."),
        Interfaz::vbInformation | Interfaz::vbOKCancel | Interfaz::vbDefaultButton2, QStringLiteral("Impresoras Lógicas"));
    if (r != Interfaz::vbOK) return false;
    for (const QString& c : codigos) RI::BorraImpresoraLocal(c);
    return true;
}

namespace {
// Overwrites one field of a row, with inicio counted from 1. The value is padded and cut to
// exactly largo characters so that the fields after it do not shift: writing "AB" in a field of 3
// stores "AB" and one blank. The field must end by position 100, or the row grows.
void Pone(QString& fila, int inicio, int largo, const QString& valor)
{
    fila = fila.leftJustified(100, QLatin1Char(' ')).left(100);
    fila.replace(inicio - 1, largo, valor.leftJustified(largo, QLatin1Char(' ')).left(largo));
}
QString SN(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }
} // namespace

// Starts from the earlier rows so that columns without a field here survive a save, such as 71 to
// 79 and 87 to 100 of row 0. Fields that do not apply to the type are written as blanks or fixed
// values, which clears what a previous type left behind.
std::array<QString, 4> ArmaFilas(const Definicion& d, const std::array<QString, 4>& anteriores)
{
    std::array<QString, 4> f;
    for (int k = 0; k < 4; ++k) f[size_t(k)] = anteriores[size_t(k)].leftJustified(100, QLatin1Char(' ')).left(100);
    QString& f0 = f[0];
    Pone(f0, 1, 30, d.descripcion);
    const bool w = d.tipo == QLatin1String("W"), dos = d.tipo == QLatin1String("D");
    Pone(f0, 31, 1, w ? d.forma : QStringLiteral("M"));
    Pone(f0, 32, 1, w ? QString() : dos ? SN(d.saltoAutomatico) : QStringLiteral("N"));
    Pone(f0, 33, 1, w || dos ? d.carro : QStringLiteral("A"));
    // The field has two positions, hence the limits: 7 is stored as "07" and 120 as "99".
    Pone(f0, 34, 2, w || dos ? QStringLiteral("%1").arg(std::clamp(d.lineas, 0, 99), 2, 10, QLatin1Char('0')) : QStringLiteral("00"));
    Pone(f0, 36, 1, w ? QStringLiteral("9") : dos ? QStringLiteral("1") : QStringLiteral("5"));
    Pone(f0, 37, 23, w ? d.nombre : QString());
    Pone(f0, 60, 2, QString());
    Pone(f0, 62, 1, w ? d.orientacion : QString());
    Pone(f0, 63, 8, w ? d.driver : QString());
    Pone(f0, 80, 1, w ? d.saltoRenglon : QStringLiteral("6"));
    Pone(f0, 81, 3, w ? d.hoja : QString());
    Pone(f0, 84, 3, w ? d.alimentacion : QString());
    QString& f1 = f[1];
    if (w) {
        // Mind the order: the compressed font comes first and the normal one second, but the sizes
        // below are the other way round, normal at 80 and compressed at 90. LeeDefinicion reads
        // them in this same arrangement.
        Pone(f1, 1, 35, d.fontComprimida);
        Pone(f1, 36, 35, d.fontNormal);
        // Sizes are kept only for forma "T"; for other values the field is blanked so that an old
        // size does not linger.
        Pone(f1, 80, 5, d.forma == QLatin1String("T") ? d.sizeNormal : QString());
        Pone(f1, 90, 5, d.forma == QLatin1String("T") ? d.sizeComprimida : QString());
    } else {
        Pone(f1, 1, 35, dos ? d.reducidaOn : QString());
        Pone(f1, 36, 35, dos ? d.reducidaOff : QString());
        Pone(f1, 80, 5, QString());
        Pone(f1, 90, 5, QString());
    }
    QString& f2 = f[2];
    // This is the only branch that writes over the earlier row 2, keeping positions 6 to 9 and 60
    // to 100. The other three start from a blank row, so nothing from another type remains.
    if (w && d.pdf) {
        Pone(f2, 1, 1, SN(d.pdfAutomatico));
        Pone(f2, 2, 1, SN(d.enviarMail));
        Pone(f2, 3, 1, SN(d.usarServicio));
        Pone(f2, 4, 1, SN(d.adjuntarPdf));
        // The format has a single position, so it must stay one digit; values outside 0 to 8 are
        // brought to the nearest limit.
        Pone(f2, 5, 1, QString::number(std::clamp(d.pdfFormato, 0, 8)));
        Pone(f2, 10, 50, d.asunto);
    } else if (w) {
        f2 = QString(100, QLatin1Char(' '));
    } else if (dos) {
        f2 = QString(100, QLatin1Char(' '));
        Pone(f2, 1, 35, d.resaltadaOn);
        Pone(f2, 36, 35, d.resaltadaOff);
    } else {
        f2 = QString(100, QLatin1Char(' '));
        Pone(f2, 61, 1, SN(d.recuadro));
        Pone(f2, 71, 10, d.marca);
        // The point of sale starts at 81 and the model at 86, which leaves five positions. With a
        // longer LongitudSucursal the model, written afterwards, would cover the end of the
        // number.
        Pone(f2, 81, ParametrosEmpresa.LongitudSucursal, d.pv);
        Pone(f2, 86, 15, d.modelo);
    }
    QString& f3 = f[3];
    // Row 3 is rebuilt from blanks for every type, so an old mail text cannot be taken for printer
    // codes after a change of type.
    f3 = QString(100, QLatin1Char(' '));
    if (w && d.pdf) Pone(f3, 1, 100, d.texto);
    else if (dos) {
        Pone(f3, 1, 35, d.salto18);
        Pone(f3, 36, 35, d.salto16);
    }
    return f;
}

// Writes nothing unless the definition is to be enabled here. Blank values are skipped rather than
// erased, so the caller must delete the old ones first, as GrabaDefinicion does; otherwise a field
// the person emptied would keep its former value.
void GrabaValoresTerminal(const Definicion& d)
{
    if (!d.habilitar) return;
    // A blank is left out so that Campo, finding no terminal value, falls back to the row. Numbers
    // and S/N flags are not blank, so they are written even when they are 0 or "N".
    auto graba = [&](const char* nombre, const QString& valor) {
        if (!valor.trimmed().isEmpty()) RI::GrabaImpresoraLocal(d.codigo, QString::fromLatin1(nombre), valor);
    };
    RI::GrabaImpresoraLocal(d.codigo, d.descripcion, QString());
    if (d.tipo == QLatin1String("W")) {
        graba("Nombre", d.nombre);
        graba("Tipo", QStringLiteral("Windows"));
        graba("Hoja", d.hoja);
        graba("Lineas", QString::number(d.lineas));
        graba("Alimentacion", d.alimentacion);
        graba("Driver", d.driver);
        graba("Port", d.port);
        graba("FontComprimida", d.fontComprimida);
        graba("FontNormal", d.fontNormal);
        graba("Forma", d.forma);
        graba("Salto Renglon", d.saltoRenglon);
        graba("Orientacion", d.orientacion);
        graba("Carro", d.carro);
        if (d.forma == QLatin1String("T")) {
            graba("FontSizeNormal", d.sizeNormal);
            graba("FontSizeComprimida", d.sizeComprimida);
        }
        if (d.pdf) {
            graba("PDFAutomatico", SN(d.pdfAutomatico));
            graba("EnviarMail", SN(d.enviarMail));
            graba("UsarServicioPDF", SN(d.usarServicio));
            graba("AdjuntarPDF", SN(d.adjuntarPdf));
            graba("PDFFormato", QString::number(d.pdfFormato));
            graba("Para", d.para);
            graba("Con Copia", d.conCopia);
            graba("Con Copia Oculta", d.conCopiaOculta);
            graba("Asunto", d.asunto);
            graba("Adjuntos Adicionales", d.adjuntos);
            graba("Texto", d.texto);
            graba("PDFCarpeta", RG::QuitaPrefijo(d.pdfCarpeta, CI::CarpetaEmpresa));
        }
    } else if (d.tipo == QLatin1String("D")) {
        graba("Tipo", QStringLiteral("DOS"));
        graba("Lineas", QString::number(d.lineas));
        graba("Port", d.port);
        graba("Salto", SN(d.saltoAutomatico));
        graba("Carro", d.carro);
        graba("ReducidaON", d.reducidaOn);
        graba("ReducidaOFF", d.reducidaOff);
        graba("ResaltadaON", d.resaltadaOn);
        graba("ResaltadaOFF", d.resaltadaOff);
        graba("Salto 1/8", d.salto18);
        graba("Salto 1/6", d.salto16);
    } else {
        graba("Tipo", QStringLiteral("Fiscal"));
        graba("Port", d.port);
        graba("Marca", d.marca);
        graba("Modelo", d.modelo);
        graba("Recuadro", SN(d.recuadro));
        graba("PV", d.pv);
        graba("Comprobante", d.comprobante);
        graba("CPI Fiscal", d.cpi);
        graba("Tipo de Salida", d.tipoSalida);
        graba("LeyendaFijaAlPie", d.leyenda);
        graba("LineaLeyendaFijaAlPie", QString::number(d.lineaLeyenda));
        graba("ComprobantesLeyendaFijaAlPie", ComprobantesLeyenda(d.leyendaAC, d.leyendaB));
    }
}

// The terminal's values are deleted first because GrabaValoresTerminal leaves blank fields
// untouched. They are written again only after the rows are stored, so this terminal does not get
// new values for a definition that failed to save.
bool GrabaDefinicion(const Definicion& d, const QString& modo)
{
    RI::BorraImpresoraLocal(d.codigo);
    const RI::ImpresoraLogica anterior = RI::LeerImpresoraLogica(d.codigo);
    std::array<QString, 4> previas;
    // In mode "N" previas stays as four empty strings, which ArmaFilas pads to blank rows; nothing
    // is carried over from rows that may already exist under the code.
    if (modo != QLatin1String("N")) previas = anterior.Filas;
    if (!GuardaFilas(d.codigo, ArmaFilas(d, previas), modo)) return false;
    GrabaValoresTerminal(d);
    return true;
}

// Reads the type first, since the same columns mean different things for each: row 1 holds fonts
// for Windows but control codes for DOS.
Definicion LeeDefinicion(const QString& codigo)
{
    const RI::ImpresoraLogica i = RI::LeerImpresoraLogica(codigo);
    Definicion d;
    d.codigo = codigo.trimmed();
    d.descripcion = i.Descripcion();
    const QString t = i.TipoImpresora();
    // The reverse of the codes ArmaFilas stores at position 36. Everything but "1" and "5", a
    // blank included, becomes "W", so a code without rows opens as a Windows printer.
    d.tipo = t == QLatin1String("1") ? QStringLiteral("D") : t == QLatin1String("5") ? QStringLiteral("F") : QStringLiteral("W");
    d.habilitar = !i.Habilitada().isEmpty();
    auto campo = [&](const char* n, int fila, int ini, int largo) { return i.Campo(QString::fromLatin1(n), fila, ini, largo); };
    // Blank or non-numeric text converts to 0.
    d.lineas = campo("Lineas", 0, 34, 2).toInt();
    d.carro = campo("Carro", 0, 33, 1);
    // The port has no column in the rows; it exists only as a value of this terminal, so there is
    // no fallback for it.
    d.port = RI::LeerImpresoraLocal(codigo, QStringLiteral("Port"));
    if (d.tipo == QLatin1String("W")) {
        d.nombre = i.Nombre();
        d.forma = campo("Forma", 0, 31, 1);
        d.orientacion = campo("Orientacion", 0, 62, 1);
        d.saltoRenglon = campo("Salto Renglon", 0, 80, 1);
        d.hoja = campo("Hoja", 0, 81, 3);
        d.alimentacion = i.Alimentacion();
        d.driver = campo("Driver", 0, 63, 8);
        d.fontComprimida = campo("FontComprimida", 1, 1, 35);
        d.fontNormal = campo("FontNormal", 1, 36, 35);
        d.sizeNormal = campo("FontSizeNormal", 1, 80, 5);
        d.sizeComprimida = campo("FontSizeComprimida", 1, 90, 5);
    } else if (d.tipo == QLatin1String("D")) {
        d.saltoAutomatico = campo("Salto", 0, 32, 1) == QLatin1String("S");
        d.reducidaOn = campo("ReducidaON", 1, 1, 35);
        d.reducidaOff = campo("ReducidaOFF", 1, 36, 35);
        d.resaltadaOn = campo("ResaltadaON", 2, 1, 35);
        d.resaltadaOff = campo("ResaltadaOFF", 2, 36, 35);
        d.salto18 = campo("Salto 1/8", 3, 1, 35);
        d.salto16 = campo("Salto 1/6", 3, 36, 35);
    } else {
        d.marca = campo("Marca", 2, 71, 10);
        d.modelo = campo("Modelo", 2, 86, 15);
        d.pv = campo("PV", 2, 81, ParametrosEmpresa.LongitudSucursal);
        d.recuadro = i.Recuadro();
        // From here to the legend the data live only on the terminal, like the port, and come back
        // empty or 0 when not set.
        d.comprobante = RI::LeerImpresoraLocal(codigo, QStringLiteral("Comprobante"));
        d.cpi = RI::LeerImpresoraLocal(codigo, QStringLiteral("CPI Fiscal"));
        d.tipoSalida = RI::LeerImpresoraLocal(codigo, QStringLiteral("Tipo de Salida"));
        d.leyenda = RI::LeerImpresoraLocal(codigo, QStringLiteral("LeyendaFijaAlPie")).trimmed();
        d.lineaLeyenda = RI::LeerImpresoraLocal(codigo, QStringLiteral("LineaLeyendaFijaAlPie")).toInt();
        const QString cl = RI::LeerImpresoraLocal(codigo, QStringLiteral("ComprobantesLeyendaFijaAlPie"));
        // Undoes ComprobantesLeyenda: "ACB" sets both flags, "AC" the first alone and "B" the
        // second alone.
        d.leyendaAC = cl.contains(QLatin1Char('A'));
        d.leyendaB = cl.contains(QLatin1Char('B'));
    }
    return d;
}

// The result ends in a slash whatever the setting says, because Dispositivos appends the folder
// directly to it.
QString RaizPuertos()
{
    QString r = Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Raiz Puertos")).trimmed();
    if (r.isEmpty()) r = QStringLiteral("/");
    if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r;
}

namespace {
// Looks under the configured root but returns paths starting at "/", so a root of "/tmp/x/" still
// yields "/dev/lp0". carpeta must carry its closing slash and no opening one. A folder that does
// not exist gives an empty list.
QStringList Dispositivos(const QString& carpeta, const QStringList& patrones)
{
    const QString raiz = RaizPuertos();
    QStringList r;
    const QDir d(raiz + carpeta);
    // Device nodes are not regular files, so QDir::System is needed to see them; QDir::Files adds
    // the ordinary ones. Sorting is by name.
    for (const QString& n : d.entryList(patrones, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        r << QStringLiteral("/") + carpeta + n;
    return r;
}
} // namespace

QStringList PuertosDOS()
{
    return Dispositivos(QStringLiteral("dev/"), {QStringLiteral("lp*")}) + Dispositivos(QStringLiteral("dev/usb/"), {QStringLiteral("lp*")});
}

QStringList PuertosSerie()
{
    return Dispositivos(QStringLiteral("dev/"), {QStringLiteral("ttyS*")}) + Dispositivos(QStringLiteral("dev/"), {QStringLiteral("ttyUSB*")});
}

// Walks from 4 to 40 in quarter steps and compares each answer only with the last one kept. Sizes
// therefore come out once each as long as tomado does not go down while the request goes up.
QStringList TamaniosFuente(const std::function<double(double)>& tomado)
{
    QStringList r;
    double ultimo = -1;
    for (double s = 4; s <= 40.0001; s += 0.25) {
        const double t = tomado(s);
        if (t < 0 || std::fabs(t - ultimo) < 1e-9) continue;
        ultimo = t;
        // Whole sizes are written without decimals and the rest with two: 10 gives "10" and 10.5
        // gives "10.50".
        r << (std::fabs(t - std::round(t)) < 1e-9 ? QString::number(qint64(std::round(t))) : QString::number(t, 'f', 2));
    }
    return r;
}

// A scalable font accepts every step. A bitmap font with sizes 8, 10 and 12 refuses 4 to 7.75,
// answers 8 up to 9.75, and so on, and the list ends up as "8", "10", "12". A blank family gives
// an empty list.
QStringList TamaniosFuente(const QString& familia)
{
    if (familia.trimmed().isEmpty()) return {};
    const bool escalable = QFontDatabase::isScalable(familia);
    const QList<int> fijos = QFontDatabase::pointSizes(familia);
    return TamaniosFuente([&](double s) -> double {
        if (escalable) return s;
        // a bitmap font takes the nearest size it has at or below the one asked
        int mejor = -1;
        for (int p : fijos)
            if (p <= s) mejor = std::max(mejor, p);
        return mejor < 0 ? -1 : mejor;
    });
}

QStringList Fuentes() { return QFontDatabase::families(); }

// The number after the semicolon is the paper's place in the printer's list, from 1. With papers
// A4 and Letter and actual 2 the items are "A4;001", "Letter;002" and "Defecto;000". An unknown
// printer with actual 9 gives "Otra (No reconocido);009" and then the default.
QStringList TiposHoja(const QString& impresora, int actual)
{
    QStringList r;
    if (const auto i = Impresoras::BuscaInstalada(impresora)) {
        int n = 1;
        for (const QString& p : i->Papeles) r << p.trimmed() + QStringLiteral(";") + Tres(n++);
    }
    if (r.isEmpty()) r << QStringLiteral("Otra (No reconocido);") + Tres(actual);
    if (actual != 0) r << QStringLiteral("Defecto;000");
    return r;
}

// Numbers the bins as TiposHoja does the papers, with one more source: if the printer is installed
// but lists no bins, lpoptions is asked. When that also yields nothing, the current number is
// offered as unrecognized.
QStringList Alimentaciones(const QString& impresora, int actual)
{
    QStringList r;
    if (const auto i = Impresoras::BuscaInstalada(impresora)) {
        int n = 1;
        for (const QString& b : i->Bandejas) r << b.trimmed() + QStringLiteral(";") + Tres(n++);
        // the input slots CUPS lists for the printer, when the layer had none
        if (r.isEmpty() && !Impresoras::Falsas) {
            QProcess p;
            p.start(QStringLiteral("lpoptions"), {QStringLiteral("-p"), impresora, QStringLiteral("-l")});
            // Waits at most three seconds; a command that is missing or too slow adds no items and
            // the fallback below applies.
            if (p.waitForFinished(3000))
                for (const QString& linea : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
                    if (!linea.startsWith(QLatin1String("InputSlot"))) continue;
                    // A line such as "InputSlot/Media Source: *Auto Tray1" has its choices after
                    // the colon, with an asterisk on the current default. It becomes "Auto;001"
                    // and "Tray1;002". The loop copies each value because remove changes the
                    // string itself.
                    for (QString v : linea.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        r << v.remove(QLatin1Char('*')) + QStringLiteral(";") + Tres(n++);
                }
        }
    }
    if (r.isEmpty()) r << QStringLiteral("Otra (No reconocido);") + Tres(actual);
    if (actual != 0) r << QStringLiteral("Defecto;000");
    return r;
}

// Takes the measured height as pixels at 96 per inch: 16 pixels are 12 points, or 240 twips,
// exactly one line at six per inch in ControlaSize.
double AlturaTexto(const QString& familia, double tamanio)
{
    QFont f(familia);
    f.setPointSizeF(tamanio);
    // points to twips: 20 twips a point
    return QFontMetricsF(f).height() * 72.0 / 96.0 * 20.0;
}

bool ControlaSize(double alturaNormal, double alturaComprimida, const QString& altoRenglon, const QString& titulo)
{
    // An inch is 1440 twips, so a line has 180 at eight per inch and 240 at six. Any text other
    // than "8" counts as six.
    const double linea = 1440.0 / (altoRenglon == QLatin1String("8") ? 8 : 6);
    const QString resto = Interfaz::Linea()
        + QStringLiteral("Si opta por este valor puede ser que el salto de hoja no se realice correctamente.") + Interfaz::Linea()
        + QStringLiteral("Desea seleccionar este valor?.");
    const int estilo = Interfaz::vbInformation | Interfaz::vbYesNo | Interfaz::vbDefaultButton2;
    // The question appears only if the height is strictly greater than the line, and a No here
    // returns before the compressed size is asked about.
    if (alturaNormal > linea
        && Interfaz::MsgBox(QStringLiteral("El tamaño (Font Size) para la letra normal excede el salto del renglón.") + resto, estilo,
                            titulo) != Interfaz::vbYes)
        return false;
    if (alturaComprimida > linea
        && Interfaz::MsgBox(QStringLiteral("El tamaño (Font Size) para la letra comprimida excede el salto del renglón.") + resto,
                            estilo, titulo) != Interfaz::vbYes)
        return false;
    return true;
}

QStringList Marcas() { return {QStringLiteral("HASAR"), QStringLiteral("EPSON"), QStringLiteral("NCR"), QStringLiteral("OLIVETTI")}; }

// Brands are matched by their exact text from Marcas; an unknown or empty one gives an empty list.
// A model added here also needs a place in EfectoDeModelo, or choosing it yields the empty effect.
QStringList Modelos(const QString& marca)
{
    if (marca == QLatin1String("HASAR"))
        return {"SMH/P-614F", "SMH/P-615F", "SMH/P-PR4F", "SMH/P-930F", "SMH/P-951F", "SMH/P-320F",
                "SMH/P-330F", "SMH/PJ-20F", "SMH/PL-8F",  "SMH/P-715F", "SMH/PT-250F", "SMH/PT-1000F"};
    if (marca == QLatin1String("EPSON"))
        return {"LX-300F+", "LX-300F", "TM-300A/F", "TM-300AF+", "TM-U950F", "TM-T285F", "TM-2000AF", "TM-2000AF+", "TM-U220AF"};
    if (marca == QLatin1String("NCR")) return {"2008"};
    if (marca == QLatin1String("OLIVETTI")) return {"320F"};
    return {};
}

// Looks for the whole model name in four separate groups, so "TM-2000AF" and "TM-2000AF+" get
// different results. The values in braces follow the field order of EfectoModelo: opciones, logo,
// copias, cpi, comprobante.
EfectoModelo EfectoDeModelo(const QString& modelo)
{
    static const QStringList conOpciones = {"SMH/P-320F", "SMH/PJ-20F", "320F", "2008", "SMH/PL-8F", "SMH/P-330F"};
    static const QStringList lx = {"LX-300F", "LX-300F+"};
    static const QStringList tique = {"SMH/P-614F", "TM-300A/F", "TM-2000AF"};
    static const QStringList tiqueFactura = {"SMH/P-615F", "SMH/P-PR4F", "SMH/P-930F", "SMH/P-951F", "SMH/P-715F", "TM-300AF+",
                                             "TM-U950F",   "TM-T285F",   "TM-2000AF+", "TM-U220AF",  "SMH/PT-250F", "SMH/PT-1000F"};
    EfectoModelo e;
    if (conOpciones.contains(modelo)) e = {true, true, true, QStringLiteral("17"), QStringLiteral("C")};
    else if (lx.contains(modelo)) e = {true, false, false, QStringLiteral("12"), QStringLiteral("C")};
    else if (tique.contains(modelo)) e = {false, false, false, QStringLiteral("17"), QStringLiteral("T")};
    else if (tiqueFactura.contains(modelo)) e = {false, false, false, QStringLiteral("17"), QStringLiteral("F")};
    return e;
}

// The cut keeps the right-hand digits. With a length of 4, "12" becomes "0012", "12345" becomes
// "2345" and an empty text becomes "0000".
QString PuntoDeVenta(const QString& texto)
{
    const int largo = ParametrosEmpresa.LongitudSucursal;
    return texto.trimmed().rightJustified(largo, QLatin1Char('0')).right(largo);
}

// With neither box marked the result is empty, and GrabaValoresTerminal then writes no value for
// it.
QString ComprobantesLeyenda(bool ac, bool b)
{
    return (ac ? QStringLiteral("AC") : QString()) + (b ? QStringLiteral("B") : QString());
}

// The text goes into the key as given, so it should already have the form PuntoDeVenta produces.
// An existing SI261 row is left as it is; the result is false only when a missing one could not be
// inserted.
bool AsignaSucursal(const QString& puntoDeVenta)
{
    RG::LimpiaVectores();
    const QString clave = QStringLiteral("SI261") + puntoDeVenta;
    bool ok = true;
    if (RutinasQuimel::LeerTablas(clave).isEmpty()) {
        QString f = QString(100, QLatin1Char(' '));
        // The title has exactly 18 characters, so the replacement keeps the row at 100. The
        // indexes below count from 0: 34 and 35 are positions 35 and 36.
        f.replace(0, 18, QStringLiteral("Controlador Fiscal"));
        f[34] = QLatin1Char('N');
        f[35] = QLatin1Char('N');
        RG::AuxiliarAlfa[1] = QStringLiteral("Controlador Fiscal");
        RG::AuxiliarAlfa[2] = QStringLiteral("N");
        RG::AuxiliarAlfa[3] = QStringLiteral("N");
        RG::AuxiliarAlfa[4].clear();
        ok = RutinasZebrio::GrabaTablas(QStringLiteral("I"), clave, f);
    }
    // The setting is stored under the company code, so each company has its own branch on this
    // terminal. The two fields in memory are changed as well, so the running program uses the new
    // branch at once.
    Registry::GrabaValor(QStringLiteral("Varios\\Sucursal"), CI::CodigoEmpresa, puntoDeVenta);
    ParametrosEmpresa.Sucursal = puntoDeVenta;
    ParametrosEmpresa.SucursalFiscal = puntoDeVenta;
    return ok;
}

} // namespace ImpresorasLogicas
