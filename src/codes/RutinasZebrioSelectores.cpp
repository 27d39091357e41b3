/*
 * Fills combos from parameter rows joined with other tables, and interprets the fixed-position
 * text in FUNCION that describes extra fields and numbers per code. The combo loaders clear the
 * control, gather "code;name" style items, add them in one call and select the first. For extra
 * fields, one routine sets up the form's slots from the definition rows and another reads the
 * record's values, both taking those rows in key order. Routines that call other loaders close
 * their own recordset first.
 */
#include "codes/RutinasZebrioSelectores.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasPelvorLectores.h"
#include "codes/RutinasZebrioCombos.h"
#include "data/FormatoMascara.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Vb.h"
#include "platform/ControlesFormulario.h"
#include "platform/ControlesLista.h"

#include <algorithm>
#include <cmath>

using RutinasBaseDatos::Comillas;
using RutinasBaseDatos::Concatenar;
using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

namespace {

void Preparar(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, true);
    Controles::PonerBusquedaAutomatica(combo, 2);
}

// The query must select the code first and the description second, since both are read by
// position. Items are added to what the combo already holds, so the caller clears it beforehand
// and may call this more than once.
void AgregarFilas(QWidget* combo, const QString& sql)
{
    QStringList items;
    Recordset rs;
    if (FilasParametros::Abrir(rs, sql))
        for (; !rs.Eof(); rs.MoveNext())
            items << Trim(rs.Field(0).toString()) + QLatin1Char(';') + Trim(rs.Field(1).toString());
    rs.Close();
    Controles::AgregarItems(combo, items);
}

void PrimeroActual(QWidget* combo)
{
    if (Controles::CantidadItems(combo) > 0) Controles::Seleccionar(combo, 0);
}

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined in C++: 40000 becomes 32767. In the default rounding mode halves go to the even
// number, so 2.5 gives 2.
qint16 Entero16(double v)
{
    return static_cast<qint16>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

} // namespace

void CargaComboSectoresUsuario(QWidget* combo, const QString& usuario, const QString& departamento)
{
    Preparar(combo);
    // The join builds the key from SI751 and the sector, so a sector without its parameter row is
    // not offered.
    AgregarFilas(combo, QStringLiteral("SELECT RUDITEMS.SECTOR,TABLAS.ALFA01 FROM RUDITEMS,TABLAS WHERE RUDITEMS.USUARIO=")
                            + Comillas(usuario) + QStringLiteral(" AND RUDITEMS.DEPARTAMENTO=") + Comillas(departamento)
                            + QStringLiteral(" AND TABLAS.CLAVE=")
                            + Concatenar(QStringLiteral("'SI751'"), QStringLiteral("RUDITEMS.SECTOR"))
                            + QStringLiteral(" ORDER BY RUDITEMS.SECTOR"));
    PrimeroActual(combo);
}

void CargaComboDepartamentosUsuario(QWidget* combo, const QString& usuario)
{
    Preparar(combo);
    // the user goes through the literal routine, so an apostrophe cannot end the statement
    AgregarFilas(combo, QStringLiteral("SELECT RUDITEMS.DEPARTAMENTO,TABLAS.ALFA01 FROM RUDITEMS,TABLAS WHERE RUDITEMS.USUARIO=")
                            + Comillas(Trim(usuario)) + QStringLiteral(" AND TABLAS.CLAVE=")
                            + Concatenar(QStringLiteral("'SI781'"), QStringLiteral("RUDITEMS.DEPARTAMENTO"))
                            + QStringLiteral(" GROUP BY RUDITEMS.DEPARTAMENTO,TABLAS.ALFA01 ORDER BY RUDITEMS.DEPARTAMENTO"));
    PrimeroActual(combo);
}

void CargaComboCompradores(QWidget* combo, const QString& articulo)
{
    Preparar(combo);
    // A blank article skips its own buyers and leaves just the general ones. The two queries ask
    // for different ALFA02 values, N here and S below, so a buyer row cannot come from both.
    if (!Trim(articulo).isEmpty())
        AgregarFilas(combo, QStringLiteral("SELECT RCAITEMS.COMPRADOR,TABLAS.ALFA01 FROM TABLAS,RCAITEMS WHERE TABLAS.CLAVE=")
                                + Concatenar(QStringLiteral("'SI811'"), QStringLiteral("RCAITEMS.COMPRADOR"))
                                + QStringLiteral(" AND RCAITEMS.ARTICULO=") + Comillas(articulo)
                                + QStringLiteral(" AND TABLAS.ALFA02='N' ORDER BY RCAITEMS.COMPRADOR"));
    QStringList items;
    Recordset rs;
    // The half-open range takes the keys that begin with SI811, and the buyer code is then cut
    // from position 6.
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.ALFA01 FROM TABLAS WHERE TABLAS.CLAVE>='SI811'"
                                                  " AND TABLAS.CLAVE<'SI812' AND TABLAS.ALFA02='S' ORDER BY TABLAS.CLAVE")))
        for (; !rs.Eof(); rs.MoveNext())
            items << Trim(Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 8)) + QLatin1Char(';')
                         + Trim(rs.Texto(QStringLiteral("ALFA01")));
    rs.Close();
    Controles::AgregarItems(combo, items);
    PrimeroActual(combo);
}

void CargaComboMonedasCotizacion(QWidget* combo, const QString& fecha, double importe, qint16 eleccion)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("15;1"));
    Controles::Ordenar(combo, true);
    Controles::PonerAlturaFilasEnteras(combo, true);
    struct Moneda { QString codigo, nombre; };
    // The currencies are collected and the recordset closed before the rates are looked up, so no
    // query is open during the LeerValorSI841 calls.
    QVector<Moneda> monedas;
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI771")) + QStringLiteral(" ORDER BY CLAVE")))
        for (; !rs.Eof(); rs.MoveNext())
            monedas.append({Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 1), Trim(Mid(rs.Texto(QStringLiteral("FUNCION")), 1, 15))});
    rs.Close();
    const QString mascara = QStringLiteral("#########0.0000");
    QStringList items;
    for (const Moneda& m : monedas) {
        double primero = 0, segundo = 0;
        QString fila;
        RutinasPelvor::LeerValorSI841(m.codigo, fecha, primero, segundo, fila);
        // A missing second rate falls back to the first, so choice 2 never shows zero while a
        // first rate exists: rates 10 and 0 give 10.
        if (segundo == 0) segundo = primero;
        if (eleccion == 2) primero = segundo;
        // A rate of 2.5 and an amount of 100 show as 2.5 and 250, both with four decimals. The
        // code goes after the ";" as the second column.
        items << m.nombre + QStringLiteral("  (") + FormatoMascara(primero, mascara) + QStringLiteral(" - ")
                     + FormatoMascara(primero * importe, mascara) + QStringLiteral(");") + m.codigo;
    }
    Controles::AgregarItems(combo, items);
    PrimeroActual(combo);
}

void LeeCamposAdicionales(const QString& prefijo, const Recordset& registro, QVector<QString>& valores)
{
    // Clears every entry but keeps the size, which the caller sets. Entries without a definition
    // row stay empty.
    for (auto& v : valores) v.clear();
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT TABLAS.FUNCION FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI511") + prefijo)
                                       + QStringLiteral(" ORDER BY CLAVE")))
        for (int i = 0; i <= 3 && !rs.Eof(); ++i, rs.MoveNext()) {
            // The n-th definition row describes the field AUXILIARn, so the key order of the rows
            // decides which definition applies to which value.
            QString v = Trim(registro.Texto(QStringLiteral("AUXILIAR") + QString::number(i + 1)));
            // Position 21 of the definition holds the kind. A date is stored as eight digits, so
            // 25122024 becomes 25/12/2024; an empty one is left empty rather than turned into bare
            // slashes.
            if (Mid(rs.Texto(QStringLiteral("FUNCION")), 21, 1).toUpper() == QLatin1String("F") && !v.isEmpty())
                v = Mid(v, 1, 2) + QLatin1Char('/') + Mid(v, 3, 2) + QLatin1Char('/') + Mid(v, 5, 4);
            if (i < valores.size()) valores[i] = v;
        }
    rs.Close();
}

void LeeValoresPorCodigo(const QString& prefijo, const QString& codigos, QVector<qint16>& valores)
{
    if (Trim(codigos).isEmpty()) return;
    QString lista;
    // Each code takes three places with its slash, so a position gives its number: "010305"
    // becomes "01/03/05/", 03 is found at position 4, and (4 - 1) / 3 + 1 = 2. The slash in the
    // search text also stops a match across two codes.
    for (int p = 1; p <= codigos.size(); p += 2) lista += Mid(codigos, p, 2) + QLatin1Char('/');
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ") + FilasParametros::Prefijo(prefijo)
                                       + QStringLiteral(" ORDER BY CLAVE")))
        for (; !rs.Eof(); rs.MoveNext()) {
            // Padding lets the fixed positions be read from a short text. Position 5 must be A, 6
            // and 7 hold the code, 8 and 9 its number.
            const QString f = rs.Texto(QStringLiteral("FUNCION")) + Vb::Space(100);
            if (Mid(f, 5, 1) != QLatin1String("A")) continue;
            const int p = Vb::InStr(lista, Mid(f, 6, 2) + QLatin1Char('/'));
            if (p <= 0) continue;
            const int n = (p - 1) / 3 + 1;
            // Numbering starts at 1, so valores needs one entry more than there are codes, and
            // entry 0 is not touched. Codes without a matching row keep the value they came with,
            // and a repeated code fills only its first place.
            if (n < valores.size()) valores[n] = Entero16(Vb::Val(Mid(f, 8, 2)));
        }
    rs.Close();
}

void ConfiguraCamposAdicionales(const QString& entidad, const Ranuras& etiquetas, const Ranuras& fechas,
                                const Ranuras& textos, const Ranuras& numeros, const Ranuras& combos,
                                QVector<QString>& tipos, qint16& ultimo)
{
    tipos = QVector<QString>(4);
    ultimo = -1;
    // The definitions are copied out first because CargaCombo is called further down, after this
    // recordset is closed. Fixing them at 100 characters makes every position used below exist.
    QStringList definiciones;
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI511") + entidad)
                                       + QStringLiteral(" ORDER BY CLAVE")))
        for (; !rs.Eof(); rs.MoveNext()) definiciones << Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100);
    rs.Close();
    for (const QString& f : definiciones) {
        // There are four slots, 0 to 3; further definitions are ignored.
        if (ultimo >= 3) break;
        const QString tipo = Mid(f, 21, 1);
        // An unknown kind is skipped before a slot is taken, so the slots in use stay consecutive.
        if (tipo != QLatin1String("A") && tipo != QLatin1String("N") && tipo != QLatin1String("F")
            && tipo != QLatin1String("B"))
            continue;
        // The same index picks the label and the one control shown for it, so the arrays must be
        // in the same slot order.
        const int i = ++ultimo;
        Controles::PonerLeyenda(etiquetas[i], Trim(Mid(f, 1, 14)));
        Controles::Mostrar(etiquetas[i], true);
        tipos[i] = tipo;
        auto mostrar = [](QWidget* w) {
            Controles::Mostrar(w, true);
            Controles::Habilitar(w, true);
        };
        if (tipo == QLatin1String("F")) {
            mostrar(fechas[i]);
        } else if (tipo == QLatin1String("N")) {
            mostrar(numeros[i]);
            // For numbers, positions 22-23 give the integer digits and 24-25 the decimals: "N0802"
            // from position 21 on means 8 and 2.
            Controles::PonerPropiedad(numeros[i], "FmtIntDigits", int(Vb::Val(Mid(f, 22, 2))));
            Controles::PonerPropiedad(numeros[i], "FmtDecDigits", int(Vb::Val(Mid(f, 24, 2))));
        } else if (tipo == QLatin1String("A") && !Trim(Mid(f, 25, 2)).isEmpty()) {
            Controles::PonerAnchosColumnas(combos[i], Mid(f, 22, 2) + QStringLiteral(";20"));
            CargaCombo(combos[i], Mid(f, 25, 2), static_cast<qint16>(Vb::Val(Mid(f, 22, 2))), 20, QString(), true);
            mostrar(combos[i]);
        } else if (tipo == QLatin1String("A")) {
            mostrar(textos[i]);
            // a length of 0 places no limit, as on the original's text boxes
            const int largo = int(Vb::Val(Mid(f, 22, 2)));
            Controles::PonerPropiedad(textos[i], "maxLength", largo > 0 ? largo : 32767);
        } else {
            // What remains is kind B, a yes/no choice. Clearing first keeps a second set-up from
            // doubling the two items, and selecting the first makes "S" the starting value.
            Controles::Limpiar(combos[i]);
            Controles::PonerAnchosColumnas(combos[i], QStringLiteral("1;2"));
            Controles::ConfigurarColumnas(combos[i], QStringLiteral(";"), 0);
            Controles::AgregarItems(combos[i], {QStringLiteral("S;Si"), QStringLiteral("N;No")});
            mostrar(combos[i]);
            Controles::Seleccionar(combos[i], 0);
        }
    }
}

} // namespace RutinasZebrio
