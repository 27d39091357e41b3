/*
 * Loads, saves and deletes one message of the MENSAJES table together with its recipient rows in
 * MENSAJESPARA. The fields hold the current values and a second set holds them as last read or
 * inserted; Grabar compares the two to write just the changed columns, and Diferencias to describe
 * the changes. Recipients live in parallel arrays whose slots share an index, and ArmaDestinos
 * flattens them into one text so that they too can be compared. The connection must be set before
 * database work: a read that lacks it or fails ends the process, while a write returns false.
 */
#include "data/ClsMensajes.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"

#include <QDateTime>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// Date as text for Diferencias. Zero stands for "no date" throughout this class and gives an empty
// text instead of the day zero of the OLE calendar.
QString TextoFecha(double f)
{
    if (f == 0) return {};
    return Vb::DesdeOleHora(f).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}
} // namespace

// The originals are taken after the defaults are set, so a new object shows no differences.
ClsMensajes::ClsMensajes()
{
    InicializaCampos();
    GuardaValoresOriginales();
}

// Sets the current values alone. The originals stay as they were, so after Limpiar the object is
// still compared with the last message read or inserted.
void ClsMensajes::InicializaCampos()
{
    ID = 0;
    Fecha = 0;
    Asunto.clear();
    NOTA.clear();
    DE.clear();
    para_.clear();
    PRIORIDAD = QStringLiteral("Normal");
    CumplirTarea = QStringLiteral("No");
    LimpiarDestinatarios();
}

void ClsMensajes::Limpiar() { InicializaCampos(); }

void ClsMensajes::LimpiarDestinatarios()
{
    DESTINO.fill(QString());
    DESTINATARIO.fill(QString());
    LimpiarLeidaCumplida();
}

// Forgets the read and done marks but keeps the recipients. The marks are part of the ArmaDestinos
// text, so clearing a mark that was set counts as a change of recipients in the next update.
void ClsMensajes::LimpiarLeidaCumplida()
{
    LEIDA.fill(0);
    CUMPLIDA.fill(0);
}

// Takes the present state as the base for later comparisons. The recipients are captured as they
// stand in the arrays, so whoever fills these afterwards must renew paraOriginal_, as
// LeerDestinatarios does.
void ClsMensajes::GuardaValoresOriginales()
{
    idOriginal_ = ID;
    fechaOriginal_ = Fecha;
    asuntoOriginal_ = Asunto;
    notaOriginal_ = NOTA;
    deOriginal_ = DE;
    prioridadOriginal_ = PRIORIDAD;
    cumplirOriginal_ = CumplirTarea;
    paraOriginal_ = ArmaDestinos();
}

// One line per recipient with its four values parted by tabs. Slots with a blank DESTINATARIO are
// skipped, so moving a gap is no change. The marks carry 8 decimals of a day, about a thousandth
// of a second, so a new time of reading shows up as a difference.
QString ClsMensajes::ArmaDestinos() const
{
    QString r;
    for (int i = 0; i <= MaximoDestinatarios; ++i)
        if (!Vb::Trim(DESTINATARIO[i]).isEmpty())
            r += Vb::Trim(DESTINO[i]) + QLatin1Char('\t') + Vb::Trim(DESTINATARIO[i]) + QLatin1Char('\t')
                 + QString::number(LEIDA[i], 'f', 8) + QLatin1Char('\t') + QString::number(CUMPLIDA[i], 'f', 8)
                 + QLatin1Char('\n');
    return r;
}

// Reads a field by name, in any case. An unknown name returns an invalid QVariant, sets ok to
// false when it is given, and leaves the reason in ErrorPropiedad; that write is why the const is
// cast away.
QVariant ClsMensajes::Propiedad(const QString& nombre, bool* ok) const
{
    const QString n = nombre.toUpper();
    if (ok) *ok = true;
    if (n == QLatin1String("ID")) return ID;
    if (n == QLatin1String("FECHA")) return Fecha;
    if (n == QLatin1String("ASUNTO")) return Asunto;
    if (n == QLatin1String("NOTA")) return NOTA;
    if (n == QLatin1String("DE")) return DE;
    if (n == QLatin1String("PRIORIDAD")) return PRIORIDAD;
    if (n == QLatin1String("CUMPLIRTAREA")) return CumplirTarea;
    if (ok) *ok = false;
    const_cast<ClsMensajes*>(this)->ErrorPropiedad = QStringLiteral("La propiedad ") + nombre + QStringLiteral(" no existe.");
    return {};
}

// Sets a field by name, in any case. A date that is negative or not a number becomes 0, no date.
// ErrorPropiedad is written on an unknown name and not cleared on success, so the result is what
// tells them apart.
bool ClsMensajes::SetPropiedad(const QString& nombre, const QVariant& valor)
{
    const QString n = nombre.toUpper();
    if (n == QLatin1String("ID")) ID = valor.toInt();
    else if (n == QLatin1String("FECHA")) Fecha = valor.toDouble() > 0 ? valor.toDouble() : 0;
    else if (n == QLatin1String("ASUNTO")) Asunto = valor.toString();
    else if (n == QLatin1String("NOTA")) NOTA = valor.toString();
    else if (n == QLatin1String("DE")) DE = valor.toString();
    else if (n == QLatin1String("PRIORIDAD")) PRIORIDAD = valor.toString();
    else if (n == QLatin1String("CUMPLIRTAREA")) CumplirTarea = valor.toString();
    else {
        ErrorPropiedad = QStringLiteral("La propiedad ") + nombre + QStringLiteral(" no existe.");
        return false;
    }
    return true;
}

// The box appears here when there is no connection or when its MostrarErrores() is false; the text
// goes to EnviaErrorPorMail either way.
void ClsMensajes::InformaError(const QString& titulo)
{
    QString texto;
    if (conexion_) {
        texto = QStringLiteral("Error Nº: ") + QString::number(conexion_->ErrNumber()) + CrLf + CrLf
                + conexion_->ErrDescription() + CrLf + CrLf;
        if (!conexion_->ErrSource().isEmpty())
            texto += QStringLiteral("(Origen: ") + conexion_->ErrSource() + QLatin1Char(')') + CrLf + CrLf;
    } else {
        texto = QStringLiteral("Error Nº: 91") + CrLf + CrLf + QStringLiteral("No hay una conexión activa.") + CrLf + CrLf;
    }
    if (!conexion_ || !conexion_->MostrarErrores()) {
        Interfaz::MsgBox(texto, Interfaz::vbCritical, titulo);
        Interfaz::DoEvents();
    }
    RutinasBaseDatos::EnviaErrorPorMail(titulo, texto);
}

// End of the line for a failed read. Callers go on to use conexion_ and the recordset with no
// further check, so they rely on this never returning.
void ClsMensajes::FallaLectura(const QString& titulo)
{
    InformaError(titulo);
    ConstantesInicio::CierraConexiones();
    Proceso::Terminar(1);
}

// A non-blank clausula replaces the whole SELECT, not just its WHERE; id then serves only the
// "Inexistente" message. Only the first row is used.
bool ClsMensajes::Leer(qint32 id, bool mostrarInexistente, const QString& clausula)
{
    const QString titulo = QStringLiteral("Leyendo ") + QStringLiteral("Mensajes");
    if (!conexion_) FallaLectura(titulo);
    const QString sql = Vb::Trim(clausula).isEmpty()
                            ? QStringLiteral("SELECT * FROM MENSAJES WHERE ID = ") + QString::number(id)
                            : clausula;
    Recordset rs;
    const bool hay = conexion_->OpenRecordset(sql, rs, conexion_->TipoDeCursor(), conexion_->UbicacionCursor(), titulo);
    if (conexion_->ErrorLevantado()) FallaLectura(titulo);
    bool r = false;
    if (hay && !rs.Eof()) {
        LeerDeRecordset(rs);
        // The recipients are looked up by the ID of the row just read, since a clausula may have
        // chosen another message than id. Such a query must therefore return the ID column. This
        // comes second because LeerDeRecordset empties the arrays.
        r = LeerDestinatarios(ID);
    } else if (mostrarInexistente) {
        Interfaz::MsgBox(QStringLiteral("Mensaje") + QLatin1Char(' ') + QString::number(id) + QStringLiteral(" Inexistente."),
                         Interfaz::vbExclamation, titulo);
    }
    conexion_->CloseRecordset(rs);
    return r;
}

bool ClsMensajes::LeerDestinatarios(qint32 id)
{
    const QString titulo = QStringLiteral("Leyendo Destinatarios");
    LimpiarDestinatarios();
    Recordset rs;
    const bool hay = conexion_->OpenRecordset(QStringLiteral("SELECT * FROM MENSAJESPARA WHERE IDMENSAJE = ")
                                                  + QString::number(id) + QStringLiteral(" ORDER BY IDPARA"),
                                              rs, conexion_->TipoDeCursor(), conexion_->UbicacionCursor(), titulo);
    if (conexion_->ErrorLevantado()) FallaLectura(titulo);
    int i = 0;
    if (hay) {
        // The arrays are indexed from 0 to MaximoDestinatarios inclusive; the bound keeps further
        // rows from writing past the end.
        for (; !rs.Eof() && i <= MaximoDestinatarios; rs.MoveNext(), ++i) {
            DESTINO[i] = Vb::RTrim(rs.Field(QStringLiteral("DESTINO")).toString());
            DESTINATARIO[i] = Vb::RTrim(rs.Field(QStringLiteral("DESTINATARIO")).toString());
            const QVariant l = rs.Field(QStringLiteral("LEIDA")), c = rs.Field(QStringLiteral("CUMPLIDA"));
            // A NULL mark leaves the 0 set by LimpiarDestinatarios: not read, or not done.
            if (!l.isNull()) LEIDA[i] = Vb::FechaOle(l.toDateTime());
            if (!c.isNull()) CUMPLIDA[i] = Vb::FechaOle(c.toDateTime());
        }
    }
    conexion_->CloseRecordset(rs);
    // Renews the base that LeerDeRecordset took while the arrays were empty. Without it, every
    // loaded message with recipients would look changed.
    paraOriginal_ = ArmaDestinos();
    return true;
}

// Loads the message columns of the current row, without its recipients, which end up empty. A
// column the query did not bring reads as null, so its field keeps the default, such as "Normal"
// for PRIORIDAD. Trailing blanks are cut before the originals are taken, so they do not count as
// changes.
void ClsMensajes::LeerDeRecordset(const Recordset& rs)
{
    InicializaCampos();
    auto campo = [&](const char* n) { return rs.HasField(QString::fromLatin1(n)) ? rs.Field(QString::fromLatin1(n)) : QVariant(); };
    ID = campo("ID").toInt();
    const QVariant f = campo("FECHA");
    if (!f.isNull()) {
        const QDateTime dt = f.toDateTime();
        Fecha = dt.isValid() ? Vb::FechaOle(dt) : 0;
    }
    Asunto = Vb::RTrim(campo("ASUNTO").toString());
    NOTA = Vb::RTrim(campo("TEXTO").toString());
    DE = Vb::RTrim(campo("DE").toString());
    para_ = Vb::RTrim(campo("PARA").toString());
    if (!campo("PRIORIDAD").isNull()) PRIORIDAD = Vb::RTrim(campo("PRIORIDAD").toString());
    if (!campo("CUMPLIRTAREA").isNull()) CumplirTarea = Vb::RTrim(campo("CUMPLIRTAREA").toString());
    GuardaValoresOriginales();
}

// Leaves the fields of the object untouched. A false means the row is not there, since a failed
// query ends the process instead.
bool ClsMensajes::Existe(qint32 id, bool mostrarExistente, bool mostrarInexistente)
{
    const QString titulo = QStringLiteral("Leyendo ") + QStringLiteral("Mensajes");
    if (!conexion_) FallaLectura(titulo);
    Recordset rs;
    const bool hay = conexion_->OpenRecordset(QStringLiteral("SELECT ID FROM MENSAJES WHERE ID = ") + QString::number(id), rs,
                                              conexion_->TipoDeCursor(), conexion_->UbicacionCursor(), titulo);
    if (conexion_->ErrorLevantado()) FallaLectura(titulo);
    const bool existe = hay && !rs.Eof();
    conexion_->CloseRecordset(rs);
    const QString m = QStringLiteral("Mensaje") + QLatin1Char(' ') + QString::number(id);
    if (existe && mostrarExistente) Interfaz::MsgBox(m + QStringLiteral(" Existente."), Interfaz::vbExclamation, titulo);
    if (!existe && mostrarInexistente) Interfaz::MsgBox(m + QStringLiteral(" Inexistente."), Interfaz::vbExclamation, titulo);
    return existe;
}

QString ClsMensajes::PrefijoDelete() const
{
    // The file engine takes the plain form of the Jet head.
    QString p = conexion_->DeleteFrom().trimmed();
    if (p.isEmpty() || conexion_->Motor().Archivo()) p = QStringLiteral("DELETE FROM");
    return p;
}

// The recipient rows go first, and the message stays if that step fails, so no recipient rows are
// left pointing to a deleted message.
bool ClsMensajes::Eliminar(qint32 id)
{
    const QString titulo = QStringLiteral("Eliminando ") + QStringLiteral("Mensajes");
    if (!conexion_) return false;
    bool ok = conexion_->Execute(PrefijoDelete() + QStringLiteral(" MENSAJESPARA WHERE IDMENSAJE = ") + QString::number(id), titulo);
    if (ok) ok = conexion_->Execute(PrefijoDelete() + QStringLiteral(" MENSAJES WHERE ID = ") + QString::number(id), titulo);
    if (!ok) InformaError(titulo);
    return ok;
}

// With ASUNTO changed from A to B and PRIORIDAD from Normal to Alta, r is " ; ASUNTO = A - B ;
// PRIORIDAD = Normal - Alta", and mid(3) drops the leading separator. Changes of recipients are
// not listed.
QString ClsMensajes::Diferencias() const
{
    QString r;
    auto agrega = [&](const char* col, const QString& antes, const QString& ahora) {
        if (antes != ahora) r += QStringLiteral(" ; ") + QString::fromLatin1(col) + QStringLiteral(" = ") + antes + QStringLiteral(" - ") + ahora;
    };
    agrega("FECHA", TextoFecha(fechaOriginal_), TextoFecha(Fecha));
    agrega("ASUNTO", asuntoOriginal_, Asunto);
    agrega("TEXTO", notaOriginal_, NOTA);
    agrega("DE", deOriginal_, DE);
    agrega("PRIORIDAD", prioridadOriginal_, PRIORIDAD);
    agrega("CUMPLIRTAREA", cumplirOriginal_, CumplirTarea);
    return r.mid(3);
}

// Summary for the PARA column, such as "ANA;CC:LUIS".
QString ClsMensajes::ArmaPara() const
{
    QString r;
    for (int i = 0; i <= MaximoDestinatarios; ++i) {
        const QString d = Vb::Trim(DESTINATARIO[i]);
        if (d.isEmpty()) continue;
        QString e = DESTINO[i] == QLatin1String("CC") ? QStringLiteral("CC:")
                    : DESTINO[i] == QLatin1String("CCO") ? QStringLiteral("CCO:") : QString();
        e += d;
        const QString nuevo = r.isEmpty() ? e : r + QLatin1Char(';') + e;
        // Keeps the summary to 255 characters by stopping before the first name that does not fit,
        // so no name is cut in half. MENSAJESPARA still gets the full list.
        if (nuevo.size() >= 256) break;
        r = nuevo;
    }
    return r;
}

// "I" inserts and "U" updates; a non-blank clausula replaces the statement, but opcion still
// decides what happens to the recipients afterwards.
bool ClsMensajes::Grabar(const QString& opcion, const QString& clausula)
{
    if (!conexion_) return false;
    auto& c = *conexion_;
    QString sql, titulo;
    bool destinosCambiados = false;
    if (!Vb::Trim(clausula).isEmpty()) {
        sql = clausula;
        titulo = QStringLiteral("Mensajes");
    } else if (opcion == QLatin1String("I")) {
        titulo = QStringLiteral("Insertando ") + QStringLiteral("Mensajes");
        // No comma is written after AutonumericoInsert and AutonumericoValue, so whatever they add
        // must end in its own.
        sql = QStringLiteral("INSERT INTO MENSAJES (") + c.AutonumericoInsert(QStringLiteral("ID"))
              + QStringLiteral("FECHA,ASUNTO,TEXTO,DE,PARA,PRIORIDAD,CUMPLIRTAREA) VALUES (")
              + c.AutonumericoValue(QStringLiteral("MENSAJES"), QStringLiteral("ID")) + c.FechaHora(Fecha) + QLatin1Char(',')
              + c.Comillas(Asunto) + QLatin1Char(',') + c.Comillas(NOTA) + QLatin1Char(',') + c.Comillas(DE)
              + QLatin1Char(',') + c.Comillas(ArmaPara()) + QLatin1Char(',') + c.Comillas(PRIORIDAD) + QLatin1Char(',')
              + c.Comillas(CumplirTarea) + QLatin1Char(')');
    } else if (opcion == QLatin1String("U")) {
        titulo = QStringLiteral("Actualizando ") + QStringLiteral("Mensajes");
        QString lista;
        // The date keeps its time of day.
        if (Fecha != fechaOriginal_) lista += QStringLiteral(",FECHA=") + c.FechaHora(Fecha);
        if (Asunto != asuntoOriginal_) lista += QStringLiteral(",ASUNTO=") + c.Comillas(Asunto);
        if (NOTA != notaOriginal_) lista += QStringLiteral(",TEXTO=") + c.Comillas(NOTA);
        if (DE != deOriginal_) lista += QStringLiteral(",DE=") + c.Comillas(DE);
        if (PRIORIDAD != prioridadOriginal_) lista += QStringLiteral(",PRIORIDAD=") + c.Comillas(PRIORIDAD);
        if (CumplirTarea != cumplirOriginal_) lista += QStringLiteral(",CUMPLIRTAREA=") + c.Comillas(CumplirTarea);
        // Changed recipients are written too, with their summary.
        destinosCambiados = ArmaDestinos() != paraOriginal_;
        // Also keeps the statement from being empty when just the recipients or their marks
        // changed; otherwise the return below would skip GrabarDestinatarios.
        if (destinosCambiados) lista += QStringLiteral(",PARA=") + c.Comillas(ArmaPara());
        if (!lista.isEmpty())
            sql = QStringLiteral("UPDATE MENSAJES SET ") + lista.mid(1) + QStringLiteral(" WHERE ID = ") + QString::number(ID);
    }
    // An update with no changes counts as success and leaves the recipient rows alone.
    if (sql.isEmpty()) return true;
    if (!c.Execute(sql, titulo)) {
        InformaError(titulo);
        return false;
    }
    if (opcion == QLatin1String("I")) {
        // The key the engine generated for this very row.
        ID = c.AutonumericoInsertado(QStringLiteral("MENSAJES"), QStringLiteral("ID"));
        // No key came back, so the highest ID with the same date and sender is taken.
        if (ID == 0) {
            const QString t = QStringLiteral("Leyendo Ultimo ID Insertado");
            Recordset rs;
            const bool hay = c.OpenRecordset(QStringLiteral("SELECT ID FROM MENSAJES WHERE FECHA=") + c.FechaHora(Fecha)
                                                 + QStringLiteral(" AND DE=") + c.Comillas(DE) + QStringLiteral(" ORDER BY ID DESC"),
                                             rs, c.TipoDeCursor(), c.UbicacionCursor(), t);
            if (c.ErrorLevantado()) FallaLectura(t);
            if (hay && !rs.Eof()) ID = rs.Field(0).toInt();
            c.CloseRecordset(rs);
        }
        // Must follow the reading of the key, so that the originals hold the new ID.
        GuardaValoresOriginales();
        para_ = ArmaPara();
    }
    // Recipients go after the message because their rows carry its ID.
    const bool ok = GrabarDestinatarios(opcion, ID);
    if (ok && opcion == QLatin1String("U")) {
        // Moved only once the rows are written, so changed recipients that failed to save still
        // count as changed in the next update.
        paraOriginal_ = ArmaDestinos();
        para_ = ArmaPara();
    }
    return ok;
}

// An update replaces the whole set: it deletes the message's rows and inserts those in the arrays,
// which must therefore hold the full list beforehand. It stops at the first statement that fails.
bool ClsMensajes::GrabarDestinatarios(const QString& opcion, qint32 id)
{
    auto& c = *conexion_;
    if (opcion == QLatin1String("U")) {
        const QString t = QStringLiteral("Eliminando Destinatarios");
        if (!c.Execute(PrefijoDelete() + QStringLiteral(" MENSAJESPARA WHERE IDMENSAJE = ") + QString::number(id), t)) {
            InformaError(t);
            return false;
        }
    }
    const QString titulo = QStringLiteral("Insertando ") + QStringLiteral("Destinatarios");
    for (int i = 0; i <= MaximoDestinatarios; ++i) {
        if (Vb::Trim(DESTINATARIO[i]).isEmpty()) continue;
        // A blank kind is stored as "Para".
        const QString destino = Vb::Trim(DESTINO[i]).isEmpty() ? QStringLiteral("Para") : DESTINO[i];
        const QString sql = QStringLiteral("INSERT INTO MENSAJESPARA (IDMENSAJE,") + c.AutonumericoInsert(QStringLiteral("IDPARA"))
                            + QStringLiteral("DESTINO,DESTINATARIO,LEIDA,CUMPLIDA) VALUES ( ") + QString::number(id)
                            + QLatin1Char(',') + c.AutonumericoValue(QStringLiteral("MENSAJESPARA"), QStringLiteral("IDPARA"))
                            + c.Comillas(destino) + QLatin1Char(',') + c.Comillas(DESTINATARIO[i]) + QLatin1Char(',')
                            + c.FechaHora(LEIDA[i]) + QLatin1Char(',') + c.FechaHora(CUMPLIDA[i]) + QLatin1Char(')');
        if (!c.Execute(sql, titulo)) {
            InformaError(titulo);
            return false;
        }
    }
    return true;
}
