/*
 * Reads and writes the parameter rows of TABLAS and TABLASI09, found by CLAVE, with a text in
 * FUNCION and side columns ALFA01 to ALFA15 and NUME01 to NUME10. Reads go through Leer; both
 * GrabaTablas overloads go through GrabaTablasInterno, which builds the statement and runs it in a
 * transaction. The side columns may come from the shared arrays AuxiliarAlfa and AuxiliarNume,
 * which must be cleared or filled before the call and are cleared after it. GrabaClaveTablas is a
 * shorter path that writes FUNCION alone.
 */
#include "data/RutinasTablasParametros.h"

#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

using ConstantesInicio::ConexionGestion;

namespace {

// Widths of ALFA01 to ALFA15, indexed by column number; index 0 is not used.
const int kAnchoAlfa[16] = {0, 50, 30, 30, 30, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

// The number is padded to two digits: 3 gives ALFA03 and 12 gives ALFA12.
QString NombreAlfa(int i) { return QStringLiteral("ALFA%1").arg(i, 2, 10, QLatin1Char('0')); }
QString NombreNume(int i) { return QStringLiteral("NUME%1").arg(i, 2, 10, QLatin1Char('0')); }

QString TextoAlfa(int i, const QString& valor)
{
    // The cut comes before the quoting, so the width counts the text itself and the closing quote
    // is not lost.
    return RutinasBaseDatos::Comillas(Vb::Left(Vb::Trim(valor), kAnchoAlfa[i]));
}

// A number as the original's Str(): point decimals, a blank before non-negatives.
QString TextoNume(double v)
{
    // QString::number ignores the locale, so the decimal mark is a point and cannot be mistaken
    // for the comma between values. 0.5 gives " 0.5" and -2 gives "-2".
    const QString t = QString::number(v, 'g', 15);
    return v >= 0 ? QLatin1Char(' ') + t : t;
}

// Callers take true as a row being ready to read, and close the recordset in either case.
bool Leer(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                            ConstantesInicio::UbicacionCursorGestion, ConexionGestion);
}

// Runs a statement in the caller's transaction, or in one of its own.
bool EjecutaEnTransaccion(const QString& sql, const QString& titulo)
{
    // Joining the open transaction leaves the commit or rollback to the caller, so this row stands
    // or falls with the caller's other changes.
    if (ConexionGestion && ConexionGestion->TransaccionEnCurso())
        return RutinasBaseDatos::Ejecutar(sql, ConexionGestion, titulo);
    RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"));
    const bool ok = RutinasBaseDatos::Ejecutar(sql, ConexionGestion, titulo);
    RutinasBaseDatos::Transaccion(ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

// The side columns the shared arrays hold: on insert all of them, on update
// only those the caller filled.
RutinasZebrio::ColumnasTablas ColumnasDeVectores(bool todas)
{
    RutinasZebrio::ColumnasTablas c;
    // On update, a blank text or a zero means not filled. An update through the arrays therefore
    // cannot set a side column to blank or zero; the overload that takes ColumnasTablas can.
    for (int i = 1; i <= 15; ++i)
        if (todas || !Vb::Trim(RutinasGenerales::AuxiliarAlfa[i]).isEmpty()) c.Alfa[i] = RutinasGenerales::AuxiliarAlfa[i];
    for (int i = 1; i <= 10; ++i)
        if (todas || RutinasGenerales::AuxiliarNume[i] != 0.0) c.Nume[i] = RutinasGenerales::AuxiliarNume[i];
    return c;
}

bool GrabaTablasInterno(const QString& modo, const QString& clave, const QString& funcion,
                        const RutinasZebrio::ColumnasTablas& c)
{
    using RutinasBaseDatos::Comillas;
    const QString tabla = RutinasGenerales::TablaDeClave(clave);
    QString sql, titulo;
    if (modo == QLatin1String("I")) {
        QString columnas = QStringLiteral("CLAVE,FUNCION");
        QString valores = Comillas(clave) + QLatin1Char(',') + Comillas(funcion);
        // An insert names all side columns; those without a value get an empty text or zero.
        for (int i = 1; i <= 15; ++i) {
            columnas += QLatin1Char(',') + NombreAlfa(i);
            valores += QLatin1Char(',') + TextoAlfa(i, c.Alfa[i].value_or(QString()));
        }
        for (int i = 1; i <= 10; ++i) {
            columnas += QLatin1Char(',') + NombreNume(i);
            valores += QLatin1Char(',') + TextoNume(c.Nume[i].value_or(0.0));
        }
        sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas + QStringLiteral(") VALUES (") +
              valores + QLatin1Char(')');
        titulo = QStringLiteral("Graba Tablas");
    } else if (modo == QLatin1String("U")) {
        sql = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET FUNCION=") + Comillas(funcion);
        // Columns without a value are left out of the SET list and keep what the row already has.
        for (int i = 1; i <= 15; ++i)
            if (c.Alfa[i]) sql += QLatin1Char(',') + NombreAlfa(i) + QLatin1Char('=') + TextoAlfa(i, *c.Alfa[i]);
        for (int i = 1; i <= 10; ++i)
            if (c.Nume[i]) sql += QLatin1Char(',') + NombreNume(i) + QLatin1Char('=') + TextoNume(*c.Nume[i]);
        sql += QStringLiteral(" WHERE CLAVE=") + Comillas(clave);
        titulo = QStringLiteral("Actualiza Tablas");
    } else if (modo == QLatin1String("D")) {
        sql = ConstantesInicio::SentenciaDeleteFrom + QLatin1Char(' ') + tabla + QStringLiteral(" WHERE CLAVE=") +
              Comillas(clave);
        titulo = QStringLiteral("Borrar Tablas");
    } else if (modo == QLatin1String("L") || modo == QLatin1String("LSRT")) {
        // L drops trailing blanks and so widens the match: "AB " deletes keys starting with "AB".
        // LSRT keeps the blank as part of the prefix.
        const QString prefijo = modo == QLatin1String("L") ? Vb::RTrim(clave) : clave;
        sql = ConstantesInicio::SentenciaDeleteFrom + QLatin1Char(' ') + tabla + QStringLiteral(" WHERE CLAVE ") +
              CondicionLike::Prefijo(prefijo, ConstantesInicio::Comodin);
        titulo = QStringLiteral("Borrar Tablas");
    } else {
        // An unknown mode touches nothing and counts as success.
        return true;
    }
    return EjecutaEnTransaccion(sql, titulo);
}

} // namespace

namespace RutinasGenerales {

// Compares the first five characters, so a shorter prefix such as "SI09" goes to TABLAS, also in a
// delete by prefix.
QString TablaDeClave(const QString& clave)
{
    return Vb::Left(clave, 5) == QLatin1String("SI091") ? QStringLiteral("TABLASI09") : QStringLiteral("TABLAS");
}

// The table is given by the caller and not derived from the prefix. No match gives an empty list.
QStringList ClavesConPrefijo(const QString& tabla, const QString& prefijo)
{
    QStringList claves;
    Recordset rs;
    if (Leer(rs, QStringLiteral("SELECT CLAVE FROM ") + tabla + QStringLiteral(" WHERE CLAVE ") +
                     CondicionLike::Prefijo(prefijo, ConstantesInicio::Comodin) + QStringLiteral(" ORDER BY CLAVE"))) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) claves << rs.Texto(QStringLiteral("CLAVE"));
    }
    rs.Close();
    return claves;
}

QString LeeParametroUsuario(const QString& codigo, const QString& carpetaBase)
{
    QString valor;
    Recordset rs;
    if (Leer(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") +
                     RutinasBaseDatos::Comillas(QStringLiteral("SI") + Vb::Trim(codigo))))
        valor = Vb::Trim(rs.Texto(QStringLiteral("FUNCION")));
    rs.Close();
    // The stored value is relative to the base folder, as GrabaParametroUsuario writes it. A
    // missing row leaves it empty, and the base folder is the fallback.
    const QString ruta = RutaCompleta(valor, carpetaBase);
    return ruta.isEmpty() ? carpetaBase : ruta;
}

void GrabaParametroUsuario(const QString& codigo, const QString& ruta, const QString& carpetaBase)
{
    const QString relativa = Vb::Trim(QuitaPrefijo(Vb::Trim(ruta), carpetaBase));
    // GrabaTablas takes the side columns from the shared arrays, so values left by earlier work
    // would end up in this row.
    LimpiaVectores();
    const QString clave = QStringLiteral("SI") + Vb::Trim(codigo);
    Recordset rs;
    const bool existe = Leer(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave));
    rs.Close();
    RutinasZebrio::GrabaTablas(existe ? QStringLiteral("U") : QStringLiteral("I"), clave, relativa);
}

void GrabaCodigoDatosGenerales(const QString& codigo, const QString& tipo)
{
    const QString clave = QStringLiteral("SI00100");
    // LeerTablas returns an empty text when the row is missing, which selects the insert and a
    // blank text of 100 to write into.
    QString funcion = RutinasQuimel::LeerTablas(clave);
    const QString modo = funcion.isEmpty() ? QStringLiteral("I") : QStringLiteral("U");
    if (funcion.isEmpty()) funcion = Vb::Space(100);
    const int pos = tipo == QLatin1String("P") ? 85 : 88;
    // Positions count from 1 and replace counts from 0, hence the minus one. P uses 85 to 87 and
    // other types 88 to 90; the code is set to three characters so that the rest of the text does
    // not shift.
    funcion.replace(pos - 1, 3, Vb::Fijo(codigo, 3));
    LimpiaVectores();
    RutinasZebrio::GrabaTablas(modo, clave, funcion);
}

// Reads the positions that GrabaCodigoDatosGenerales writes; a missing row or blank code gives the
// default "7" for P and "6" otherwise.
QString LeeCodigoDatosGenerales(const QString& tipo)
{
    const bool p = tipo == QLatin1String("P");
    const QString codigo = Vb::Trim(Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI00100")), p ? 85 : 88, 3));
    if (codigo.isEmpty()) return p ? QStringLiteral("7") : QStringLiteral("6");
    return codigo;
}

QString LeeIndicadorDatosGenerales()
{
    const QString i = Vb::Trim(Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI00100")), 80, 1));
    // Anything but E at position 80, a missing row included, reads as G.
    return i == QLatin1String("E") ? i : QStringLiteral("G");
}

void ControlaPadronRUC()
{
    // The flag is cleared first, so each early return leaves it false.
    Types::ParametrosEmpresa.HayPadronRUC = false;
    if (Types::ParametrosEmpresa.Pais != QLatin1String("P") || !ConexionGestion) return;
    // The table may not exist in this database, and counting its rows would then fail.
    if (!ConexionGestion->ExisteTabla(QStringLiteral("SETRUCS"))) return;
    Recordset rs;
    if (Leer(rs, QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM SETRUCS")))
        Types::ParametrosEmpresa.HayPadronRUC = rs.Numero(QStringLiteral("CANTIDAD")) > 0;
    rs.Close();
}

} // namespace RutinasGenerales

namespace RutinasQuimel {

QString LeerTablas(const QString& clave)
{
    QString r;
    Recordset rs;
    if (Leer(rs, QStringLiteral("SELECT FUNCION FROM ") + RutinasGenerales::TablaDeClave(clave) +
                     QStringLiteral(" WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave)))
        r = Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100);
    rs.Close();
    return r;
}

// Updates or inserts FUNCION alone, leaving the side columns and the shared arrays untouched, and
// opens no transaction here. The returned letter tells which statement was chosen, not how it
// ended.
QString GrabaClaveTablas(const QString& clave, const QString& funcion)
{
    using RutinasBaseDatos::Comillas;
    const QString tabla = RutinasGenerales::TablaDeClave(clave);
    const bool existe = !LeerTablas(clave).isEmpty();
    const QString sql = existe ? QStringLiteral(" UPDATE ") + tabla + QStringLiteral(" SET ") + QStringLiteral(" FUNCION = ") +
                                     Comillas(funcion) + QStringLiteral(" WHERE CLAVE = ") + Comillas(clave)
                               : QStringLiteral(" INSERT INTO ") + tabla + QStringLiteral(" (CLAVE, FUNCION) VALUES (") +
                                     Comillas(clave) + QStringLiteral(", ") + Comillas(funcion) + QLatin1Char(')');
    RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Actualiza Tablas"));
    return existe ? QStringLiteral("U") : QStringLiteral("I");
}

} // namespace RutinasQuimel

namespace RutinasZebrio {

bool GrabaTablas(const QString& modo, const QString& clave, const QString& funcion)
{
    const bool ok = GrabaTablasInterno(modo, clave, funcion, ColumnasDeVectores(modo == QLatin1String("I")));
    // The arrays are cleared after a failed write too, so the next call starts empty.
    RutinasGenerales::LimpiaVectores();
    return ok;
}

// Takes the side columns from the argument instead of the shared arrays, yet clears those arrays
// as well.
bool GrabaTablas(const QString& modo, const QString& clave, const QString& funcion, const ColumnasTablas& columnas)
{
    const bool ok = GrabaTablasInterno(modo, clave, funcion, columnas);
    RutinasGenerales::LimpiaVectores();
    return ok;
}

// The description sits in the row whose key is the table code followed by nine zeros, in the first
// 20 characters of FUNCION. A missing row gives an empty text.
QString DescripcionTablaGeneral(const QString& tabla)
{
    QString r;
    Recordset rs;
    if (Leer(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") +
                     RutinasBaseDatos::Comillas(tabla + QStringLiteral("000000000"))))
        r = Vb::Trim(Vb::Left(rs.Texto(QStringLiteral("FUNCION")), 20));
    rs.Close();
    return r;
}

} // namespace RutinasZebrio
