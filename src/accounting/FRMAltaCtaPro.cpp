#include "accounting/FRMAltaCtaPro.h"

#include "accounting/RutinasZebrioImputaciones.h"
#include "codes/RutinasPelvorLectores.h"
#include "codes/RutinasPelvorValidadores.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasPelvorAuditoria.h"
#include "data/RutinasGeneralesControles.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasZebrioConfirmaciones.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"
#include "records/suppliers/ClsCtapro.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "records/suppliers/ClsProveedo.h"
#include "rules/RutinasZebrioDuplicados.h"
#include "rules/RutinasZebrioTasas.h"

#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>
#include <map>

using namespace ConstantesInicio;
using Types::ParametrosEmpresa;

namespace {

QLabel* EtiquetaProgreso(QWidget* padre, const QString& nombre)
{
    auto* l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("background-color: #FFFF80;"));
    l->setMinimumWidth(140);
    return l;
}

// A date column as an OLE day number; -1 when null or not a date.
double FechaDe(const QVariant& v)
{
    if (v.isNull()) return -1;
    if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? Vb::FechaOle(v.toDate()) : -1;
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().isValid() ? Vb::FechaOle(v.toDateTime()) : -1;
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid()) return Vb::FechaOle(dt);
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    return d.isValid() ? Vb::FechaOle(d) : -1;
}

// Holds the supplier's row until the voucher's transaction ends. The file
// engine has no row locks: a write, first in the transaction, takes its
// writer lock before anything is read.
bool BloqueaProveedor(const QString& numero)
{
    clsConexion& con = *ConexionGestion;
    const QString sql = con.Motor().BloqueaFilas(QStringLiteral("PROVEEDO"), QStringLiteral("NUMERO"),
                                                 QStringLiteral("NUMERO=") + RutinasBaseDatos::Comillas(numero));
    return RutinasBaseDatos::Ejecutar(sql, con, QStringLiteral("Bloqueo Proveedor"));
}

// The dates every engine stores and the literal routines write (4-digit years).
bool FechaGuardable(double ole)
{
    static const double minima = Vb::FechaOle(QDate(100, 1, 1));
    static const double maxima = Vb::FechaOle(QDate(9999, 12, 31));
    return ole >= minima && ole <= maxima;
}

// The total as a number the amount columns hold to the cent; false for text,
// infinities and magnitudes no amount mask shows.
bool ImporteValido(const QVariant& v, double& importe)
{
    bool ok = false;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        importe = v.toString().trimmed().toDouble(&ok);
    else
        importe = v.toDouble(&ok);
    return ok && std::isfinite(importe) && std::fabs(importe) < 1e14;
}

QString FuncionParametro(const QString& clave, bool& existe)
{
    Recordset rs;
    existe = RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=")
                                                      + RutinasBaseDatos::Comillas(clave),
                                              TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    QString funcion = existe ? rs.Texto(QStringLiteral("FUNCION")) : QString();
    rs.Close();
    return funcion.leftJustified(100, QLatin1Char(' '));
}

// The lot's report. Each line reaches the file with one write as soon as it
// is written, so whatever ends the run (a kill, a lost connection, the fatal
// path) leaves the file with the header and the whole line of every voucher
// decided before it. A write that fails is boxed once, and nothing more is
// written after it: the file never skips a line.
class InformeLote {
public:
    // escrito gets each line written
    InformeLote(int numero, QString ruta, QString titulo, QString* escrito)
        : nf_(numero), ruta_(std::move(ruta)), titulo_(std::move(titulo)), escrito_(escrito)
    {
    }
    ~InformeLote() { Archivos::Cerrar(nf_); }
    InformeLote(const InformeLote&) = delete;
    InformeLote& operator=(const InformeLote&) = delete;

    bool Linea(const QString& texto)
    {
        if (fallo_ || !Archivos::Abierto(nf_)) return false;
        Archivos::Error e;
        if (Archivos::EscribirLinea(nf_, texto, &e)) {
            *escrito_ += texto + QStringLiteral("\r\n");
            return true;
        }
        fallo_ = true;
        Interfaz::MsgBox(QStringLiteral("No se pudo escribir en el archivo ") + ruta_ + QStringLiteral(".\r\n\r\n")
                             + e.descripcion + QStringLiteral(" (Error Nº ") + QString::number(e.numero)
                             + QStringLiteral(")\r\n\r\nEl proceso se detiene: las novedades que siguen no quedarían registradas."),
                         Interfaz::vbCritical, titulo_);
        return false;
    }
    bool Fallo() const { return fallo_; }

    // The end lines; then the file is closed.
    void Fin(const QString& resultado)
    {
        if (!Archivos::Abierto(nf_)) return;
        Linea(QString());
        Linea(QStringLiteral("Cantidad de comprobantes leidos: ") + QString::number(leidos));
        Linea(QStringLiteral("Cantidad de comprobantes guardados: ") + QString::number(guardados));
        Linea(QStringLiteral("Cantidad de comprobantes rechazados: ") + QString::number(rechazados));
        Linea(QStringLiteral("** ") + resultado + QStringLiteral(" **"));
        Archivos::Cerrar(nf_);
    }
    // The voucher in course could not be saved (motivo: the engine's reason);
    // incierta: the connection was lost at its commit, so it may be saved,
    // and a new run of the lot tells (it finds it, or saves it).
    void ErrorAlGrabar(const QString& motivo, bool incierta = false)
    {
        Linea(enCurso
              + (incierta ? QStringLiteral(" Conexión perdida al confirmar (puede estar grabado; al procesar de nuevo el lote se verá)")
                          : QStringLiteral(" Error al grabar"))
              + (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo));
        ++leidos;
    }
    // The process ends under the run: the voucher it cut ends as a failed
    // save does, with its line, and the run as a cancelled one.
    void FinFatal(const QString& motivo)
    {
        if (!Archivos::Abierto(nf_)) return;
        if (!enCurso.isEmpty()) ErrorAlGrabar(motivo);
        Fin(QStringLiteral("Proceso Cancelado"));
    }

    qint32 leidos = 0, guardados = 0, rechazados = 0;
    // The start of the line of the voucher being worked on; empty between vouchers.
    QString enCurso;

private:
    int nf_;
    QString ruta_, titulo_;
    QString* escrito_;
    bool fallo_ = false;
};

} // namespace

FRMAltaCtaPro::FRMAltaCtaPro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMAltaCtaPro"));
    setWindowTitle(QStringLiteral("Alta Automática de Cuenta Corriente Acreedora"));
    // Fixed single border, no control box: Cancel is the only way back.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont letraForm(QStringLiteral("MS Sans Serif"));
    letraForm.setPointSizeF(8.25);
    letraForm.setBold(true);
    setFont(letraForm);
    QFont letra = letraForm;
    letra.setBold(false);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Frame[0] = new QGroupBox(Panel);
    Frame[0]->setObjectName(QStringLiteral("Frame_0"));
    Frame[1] = new QGroupBox(Panel);
    Frame[1]->setObjectName(QStringLiteral("Frame_1"));

    Label2 = new QLabel(QStringLiteral("Número de lote de comprobantes para importar "), Frame[0]);
    Label2->setObjectName(QStringLiteral("Label2"));
    TXTLote = new QLineEdit(Frame[0]);
    TXTLote->setObjectName(QStringLiteral("TXTLote"));
    auto* l0 = new QHBoxLayout(Frame[0]);
    l0->addWidget(Label2);
    l0->addWidget(TXTLote);

    Label = new QLabel(QStringLiteral("Proveedor"), Frame[1]);
    Label->setObjectName(QStringLiteral("Label"));
    Label1[0] = EtiquetaProgreso(Frame[1], QStringLiteral("Label1_0"));
    Label1[1] = EtiquetaProgreso(Frame[1], QStringLiteral("Label1_1"));
    ProgressBar1 = new QProgressBar(Frame[1]);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* l1 = new QVBoxLayout(Frame[1]);
    auto* fila = new QHBoxLayout;
    fila->addWidget(Label);
    fila->addWidget(Label1[0]);
    fila->addWidget(Label1[1]);
    l1->addLayout(fila);
    l1->addWidget(ProgressBar1);

    auto* lp = new QVBoxLayout(Panel);
    lp->addWidget(Frame[0]);
    lp->addWidget(Frame[1]);

    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDAceptar->setObjectName(QStringLiteral("CMDAceptar"));
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    CMDCancelar->setProperty("Tag", QStringLiteral("EXIT"));
    // Enter moves to the next control: no button is the default.
    CMDAceptar->setAutoDefault(false);
    CMDCancelar->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, TXTLote, Label, Label1[0], Label1[1], ProgressBar1,
                                                      CMDAceptar, CMDCancelar})
        w->setFont(letra);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CMDAceptar);
    botones->addWidget(CMDCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(Panel);
    principal->addLayout(botones);
    resize(449, 224);

    connect(CMDAceptar, &QPushButton::clicked, this, [this] { CMDAceptar_Click(); });
    connect(CMDCancelar, &QPushButton::clicked, this, [this] { CMDCancelar_Click(); });

    Interfaz::RelojArena(true);
    RutinasGenerales::InicioFormulario(this, true);
    Interfaz::RelojArena(false);
}

FRMAltaCtaPro::~FRMAltaCtaPro() = default;

int FRMAltaCtaPro::exec()
{
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) return QDialog::Rejected;
    return QDialog::exec();
}

void FRMAltaCtaPro::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        RutinasGenerales::SiguienteControl(this);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FRMAltaCtaPro::reject()
{
    // Esc is the cancel button.
    CMDCancelar_Click();
}

void FRMAltaCtaPro::CMDCancelar_Click()
{
    if (CMDAceptar->isEnabled()) QDialog::reject();
    else CancelarProceso = true;
}

void FRMAltaCtaPro::CMDAceptar_Click()
{
    TXTLote->setText(TXTLote->text().trimmed());
    const QString titulo = windowTitle();
    if (TXTLote->text().isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Ingrese el número de lote"), Interfaz::vbExclamation, titulo);
        TXTLote->setFocus();
        return;
    }
    // The lot goes unquoted into the statement and into a file name.
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,9}$"));
    if (!entero.match(TXTLote->text()).hasMatch()) {
        Interfaz::MsgBox(QStringLiteral("El número de lote debe ser un número entero"), Interfaz::vbExclamation, titulo);
        TXTLote->setFocus();
        return;
    }
    QString mensaje = QStringLiteral("Está seguro que desea Ejecutar este Proceso ?.\r\n\r\n"
                                     "Se recomienda hacer una copia de seguridad de la base de datos "
                                     "antes de Ejecutar este Proceso ya que la información será "
                                     "agregada y no podrá volver a su estado anterior.");
    QString tituloConfirma = titulo;
    if (RutinasZebrio::ConfirmaProceso(mensaje, tituloConfirma) != Interfaz::vbYes) {
        CMDCancelar->setFocus();
        return;
    }
    Panel->setEnabled(false);
    CMDAceptar->setEnabled(false);
    CMDCancelar->setFocus();
    Proceso();
    Panel->setEnabled(true);
    CMDAceptar->setEnabled(true);
}

bool FRMAltaCtaPro::AdjuntaBaseTerceros()
{
    return !ConexionGestion || RutinasBaseDatos::AdjuntaBaseTerceros(*ConexionGestion, CarpetaEmpresa);
}

void FRMAltaCtaPro::Proceso()
{
    const QString titulo = windowTitle();
    const QString lote = TXTLote->text().trimmed();
    // The lot goes unquoted into the statement and into a file name, whoever calls.
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,9}$"));
    if (!entero.match(lote).hasMatch()) {
        Interfaz::MsgBox(QStringLiteral("El número de lote debe ser un número entero"), Interfaz::vbExclamation, titulo);
        return;
    }
    setCursor(Qt::WaitCursor);
    Interfaz::RelojArena(true);
    ClsProveedo proveedor;
    ClsCtapro ctapro;
    ClsCtaprocomp ctaprocomp;
    proveedor.ConexionActiva(ConexionGestion);
    ctapro.ConexionActiva(ConexionGestion);
    ctaprocomp.ConexionActiva(ConexionGestion);
    Label1[0]->clear();
    Label1[1]->clear();
    ProgressBar1->setValue(0);
    Interfaz::DoEvents();

    const QString archivo = CarpetaEmpresa + QStringLiteral("Lote") + lote + QStringLiteral(".txt");
    int nf = -1;
    qint64 largo = 0;
    // Rows that do not change within a run are read once: the voucher codes, the purchase
    // conditions, the entry models, and the supplier while the (sorted) lot stays on it.
    modelosDelProceso_.clear();
    struct FilaCodigo { bool existe = false; QString funcion; };
    std::map<QString, FilaCodigo> codigos;
    std::map<QString, QString> condiciones;
    std::map<double, double> cotizaciones;
    QString proveedorLeido;
    bool proveedorExiste = false;
    RutinasGenerales::AbrirArchivo(archivo, QStringLiteral("A"), nf, largo, false, true);
    if (nf < 0) {
        unsetCursor();
        Interfaz::RelojArena(false);
        return;
    }
    InformeLote informe(nf, archivo, titulo, &informeEscrito_);
    auto linea = [&](const QString& t) { informe.Linea(t); };
    // The process may end under the run (the fatal path of a read): the
    // report still gets the cut voucher's line and the end lines.
    const Proceso::CierreMientras finFatal([&informe] {
        informe.FinFatal(ConexionGestion && ConexionGestion->ErrorLevantado()
                             ? ConexionGestion->ErrDescription().simplified()
                             : QString());
    });
    linea(QString(80, QLatin1Char('-')));
    linea(QStringLiteral("Fecha de proceso: ")
          + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    linea(QStringLiteral("Lote: ") + lote);
    linea(QString());
    // Without its header the report could not tell this run's lines: nothing is read.
    if (informe.Fallo()) {
        unsetCursor();
        Interfaz::RelojArena(false);
        return;
    }

    // A read of a voucher's transaction that fails ends that voucher, checked at
    // each step; one that meets a session ended while the form waited for the
    // lot ends the run as cancelled, and nothing more is asked of the server.
    const RutinasBaseDatos::LecturasEnTransaccion pasoAPaso;
    const auto sinSesion = [] { return ConexionGestion && ConexionGestion->ConexionPerdida(); };
    RutinasZebrio::ControlaNumerosTasas(GrillaTasasML, GrillaTasasME);

    // Without the external tables nothing can be read: the run ends as cancelled, with its box.
    const bool adjuntada = !sinSesion() && AdjuntaBaseTerceros();
    Recordset rs;
    if (adjuntada)
        RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM ") + BaseTerceros
                                                 + QStringLiteral("SalidaTrvs_2 WHERE NroLote=") + lote
                                                 + QStringLiteral(" ORDER BY NroProveedor,FeContabilizacion,NroFactura"),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    const qint32 total = adjuntada ? rs.RecordCount() : 0;
    qint32 procesados = 0;
    qint32& leidos = informe.leidos;
    qint32& guardados = informe.guardados;
    qint32& rechazados = informe.rechazados;
    bool todoBien = adjuntada && !sinSesion();
    bool cancelado = false;
    double fechaAnterior = -1;
    double cotizacion = 0;
    const QString aplicadoVacio(ParametrosEmpresa.LongitudSucursal + 8, QLatin1Char('0'));

    // Each voucher rolls back on any failure: its writes may travel with the
    // next read or with the commit, in fewer round trips to a server.
    const bool agrupaba = ConexionGestion->AgrupaEscrituras();
    ConexionGestion->SetAgrupaEscrituras(true);
    while (adjuntada && !rs.Eof()) {
        informe.enCurso.clear();
        // a report that lost a line takes no more vouchers
        if (informe.Fallo()) {
            todoBien = false;
            break;
        }
        Interfaz::DoEvents();
        if (CancelarProceso) {
            if (Interfaz::MsgBox(QStringLiteral("Está seguro que desea cancelar el proceso ?."),
                                 Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, titulo)
                == Interfaz::vbYes) {
                cancelado = true;
                break;
            }
            CancelarProceso = false;
        }
        ++procesados;
        RutinasZebrio::ActualizaBarraProgreso(ProgressBar1, total, procesados);

        const QVariant vProveedor = rs.Field(QStringLiteral("NroProveedor"));
        const QString nroProveedor = vProveedor.toString().trimmed();
        const double feContab = FechaDe(rs.Field(QStringLiteral("FeContabilizacion")));
        const double feEmision = FechaDe(rs.Field(QStringLiteral("FeEmision")));
        const double feVenc = FechaDe(rs.Field(QStringLiteral("FeVencimiento")));
        const QString clase = rs.Texto(QStringLiteral("Clase")).trimmed();
        const QString nroFactura = rs.Texto(QStringLiteral("NroFactura"));
        const QString cai = rs.Texto(QStringLiteral("CAI_CAE")).trimmed();
        const QVariant vTotal = rs.Field(QStringLiteral("ImporteTotal"));
        const QVariant vFactura = rs.Field(QStringLiteral("NroFactura"));
        double importeTotal = 0;
        const bool importeValido = !vTotal.isNull() && ImporteValido(vTotal, importeTotal);
        rs.MoveNext();

        const int largoNumero = ParametrosEmpresa.LongitudSucursal + 8;
        const QString nroReal =
            Vb::Right(QStringLiteral("00000000000000") + RutinasGenerales::SoloDigitosCuit(nroFactura), largoNumero);
        const QString mostrado = RutinasZebrio::FormatoNroComprobante(nroReal);
        informe.enCurso = QStringLiteral("Comprobante, Proveedor: ") + nroProveedor + QStringLiteral(" Clase: ") + clase
                          + QStringLiteral(" Numero: ") + mostrado;
        Label1[0]->setText(nroProveedor);
        Label1[1]->setText(clase + QStringLiteral(" ") + mostrado);
        Label1[0]->repaint();
        Label1[1]->repaint();

        auto rechaza = [&](const QString& motivo) {
            linea(informe.enCurso + QLatin1Char(' ') + motivo);
            ++rechazados;
            ++leidos;
        };
        // A row without supplier, class, number, dates or total cannot become a voucher.
        if (nroProveedor.isEmpty() || clase.isEmpty() || vFactura.isNull()
            || RutinasGenerales::SoloDigitosCuit(nroFactura).isEmpty() || feContab < 0 || feEmision < 0 || feVenc < 0
            || vTotal.isNull()) {
            rechaza(QStringLiteral("Datos incompletos"));
            continue;
        }
        // Nor one whose values would be stored as others.
        if (!importeValido) {
            rechaza(QStringLiteral("Importe inválido"));
            continue;
        }
        if (!FechaGuardable(feContab) || !FechaGuardable(feEmision) || !FechaGuardable(feVenc)) {
            rechaza(QStringLiteral("Fecha fuera de rango"));
            continue;
        }
        // The session may end between two vouchers: the reads before the
        // voucher's transaction then fail it as a cut inside one does.
        auto perdida = [&] {
            if (!ConexionGestion->ErrorLevantado()) return false;
            informe.ErrorAlGrabar(ConexionGestion->ErrDescription().simplified());
            todoBien = false;
            return true;
        };
        if (proveedorLeido.isEmpty() || nroProveedor != proveedorLeido) {
            proveedorExiste = proveedor.Leer(nroProveedor, false, QString());
            if (perdida()) break;
            proveedorLeido = proveedorExiste ? nroProveedor : QString();
        }
        if (!proveedorExiste) {
            linea(QStringLiteral("Proveedor: ") + nroProveedor + QStringLiteral(" Inexistente"));
            ++rechazados;
            ++leidos;
            continue;
        }
        const QString codigo = proveedor.CODFACT().trimmed();
        auto filaCodigo = codigos.find(codigo);
        if (filaCodigo == codigos.end()) {
            FilaCodigo f;
            f.funcion = FuncionParametro(QStringLiteral("SI121") + codigo, f.existe);
            if (perdida()) break;
            filaCodigo = codigos.emplace(codigo, f).first;
        }
        const bool existeCodigo = filaCodigo->second.existe;
        const QString funcion = filaCodigo->second.funcion;
        if (codigo.isEmpty() || !existeCodigo) {
            linea(QStringLiteral("Código de Comprobante: ") + codigo + QStringLiteral(" Inexistente"));
            ++rechazados;
            ++leidos;
            continue;
        }
        const QString codigoNumeracion = Vb::Mid(funcion, 16, 2);
        QString signo = Vb::Mid(funcion, 60, 1);
        QString cuentaComprobante = Vb::Trim(Vb::Mid(funcion, 71, 12));
        QString marcaAsiento, modelo;
        if (Vb::Mid(funcion, 50, 1) == QLatin1String("O") || Vb::Mid(funcion, 50, 1) == QLatin1String("P")) {
            marcaAsiento = QStringLiteral("P");
            modelo = Vb::Mid(funcion, 51, 2);
        }
        const QString marcaFiscal = proveedor.FISCAL().trimmed() == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("N");
        const double vtoCai = feEmision + (marcaFiscal == QLatin1String("E") ? 10 : 30);
        if (!FechaGuardable(vtoCai)) {
            rechaza(QStringLiteral("Fecha fuera de rango"));
            continue;
        }

        // A step of the voucher's transaction failed: a read that failed is no answer,
        // and a transaction the engine ended or doomed takes nothing more.
        auto fallo = [&] { return ConexionGestion->ErrorLevantado() || ConexionGestion->TransaccionParaDeshacer(); };
        // A voucher that cannot be saved ends the run: its transaction is rolled back.
        auto errorAlGrabar = [&] {
            const QString error = ConexionGestion->ErrorLevantado() ? ConexionGestion->ErrDescription().simplified()
                                                                     : QString();
            const bool incierta = ConexionGestion->ConfirmacionIncierta();
            RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("R"), true);
            informe.ErrorAlGrabar(error, incierta);
            todoBien = false;
        };
        // Two terminals importing the same invoice: the check and the save run
        // in one transaction under the supplier's lock, so the second one to
        // get it finds the first one's voucher.
        RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"), true);
        if (!BloqueaProveedor(nroProveedor) || fallo()) {
            errorAlGrabar();
            break;
        }
        const bool duplicado = RutinasZebrio::ControlaNroRealDuplicado(nroProveedor, nroReal, codigoNumeracion, 1, clase,
                                                                       marcaFiscal, cai, false);
        // the lock travelled with the check: held past the bound, it failed there
        if (fallo()) {
            errorAlGrabar();
            break;
        }
        if (duplicado) {
            RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("R"), true);
            linea(informe.enCurso + QStringLiteral(" CAI/CAE: ") + cai
                  + QStringLiteral(" Duplicado"));
            ++rechazados;
            ++leidos;
            continue;
        }

        auto condicion = condiciones.find(proveedor.CONDCPA());
        if (condicion == condiciones.end()) {
            QString descripcionCondicion, marcaCondicion, filaCondicion;
            RutinasPelvor::ValidaCondicionCompra(proveedor.CONDCPA(), descripcionCondicion, marcaCondicion, false,
                                                 filaCondicion);
            if (fallo()) {
                errorAlGrabar();
                break;
            }
            condicion = condiciones.emplace(proveedor.CONDCPA(), marcaCondicion).first;
        }
        const QString marcaCondicion = condicion->second;
        RutinasZebrio::LimpiaGrillaTasas(GrillaTasasML, GrillaTasasME);
        if (feEmision != fechaAnterior) {
            const auto leida = cotizaciones.find(feEmision);
            if (leida != cotizaciones.end()) {
                cotizacion = leida->second;
            } else {
                double venta = 0;
                QString filaCotizacion;
                RutinasPelvor::LeerCotizacion(Vb::DesdeOle(feEmision).toString(QStringLiteral("yyyyMMdd")), cotizacion,
                                              venta, filaCotizacion);
                if (fallo()) {
                    errorAlGrabar();
                    break;
                }
                cotizaciones.emplace(feEmision, cotizacion);
            }
            fechaAnterior = feEmision;
        }

        QString clave = QStringLiteral("SI091") + codigoNumeracion + ParametrosEmpresa.Sucursal + clase;
        qint16 contador = 1;
        // a number is never built from a counter or in-use read that failed
        QString numero = RutinasZebrio::ObtieneNumeracion(clave, contador);
        bool leido = !fallo();
        bool numeracionOk = leido && !numero.isEmpty();
        QString nroInterno;
        while (numeracionOk) {
            nroInterno = ParametrosEmpresa.Sucursal + numero;
            const bool enUso = RutinasZebrio::ComprobanteEnUso(QStringLiteral("P"), nroProveedor, nroInterno, codigo,
                                                               aplicadoVacio, codigo, QString(), 0, clase,
                                                               codigoNumeracion, false);
            leido = !fallo();
            if (!leido || !enUso) break;
            clave = QStringLiteral("SI091") + codigoNumeracion + ParametrosEmpresa.Sucursal + clase;
            contador = 1;
            numero = RutinasZebrio::ObtieneNumeracion(clave, contador);
            leido = !fallo();
            numeracionOk = leido && !numero.isEmpty();
        }
        if (!leido) {
            errorAlGrabar();
            break;
        }
        if (!numeracionOk) {
            linea(QStringLiteral("Numerador inexistente, agregar numerador en Opciones > Comprobantes > Numeradores"));
            RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("R"), true);
            ++rechazados;
            ++leidos;
            todoBien = false;
            break;
        }

        const double totalME = cotizacion == 0 ? 0 : RutinasGenerales::Redondea2(importeTotal / cotizacion);
        GrillaTasasML(0, 3) = RutinasZebrio::TextoImporte(importeTotal);
        GrillaTasasME(0, 3) = RutinasZebrio::TextoImporte(totalME);

        ctapro.Limpiar();
        ctapro.Proveedor(proveedor.Numero());
        ctapro.Cabeza(nroInterno);
        ctapro.CODCABEZA(codigo);
        ctapro.APLICADO(aplicadoVacio);
        ctapro.CODAPLICAD(codigo);
        ctapro.NROINTERNO(nroInterno);
        ctapro.NROREAL(nroReal);
        ctapro.LETRA(clase);
        ctapro.MONEDAORIG(QStringLiteral("L"));
        ctapro.MONEDACAB(QStringLiteral("L"));
        ctapro.CONDCOMPRA(proveedor.CONDCPA());
        ctapro.FECCONTAB(feContab);
        ctapro.FecEmision(feEmision);
        ctapro.FECVENC(feVenc);
        ctapro.Cotizacion(cotizacion);
        ctapro.RAZSOCIAL(proveedor.RAZONSOC());
        ctapro.SIGNO(static_cast<qint16>(Vb::Val(signo.trimmed() + QStringLiteral("1"))));
        ctapro.SIGNOSALDO(static_cast<qint16>(marcaCondicion == QLatin1String("S") ? 0 : 1));
        ctapro.REFERENCIA(lote);
        ctapro.TOTALML(importeTotal);
        ctapro.TOTALME(totalME);

        ctaprocomp.Limpiar();
        ctaprocomp.Proveedor(proveedor.Numero());
        ctaprocomp.NROINTERNO(ctapro.NROINTERNO());
        ctaprocomp.CODIGO(ctapro.CODAPLICAD());
        ctaprocomp.NROREAL(ctapro.NROREAL());
        ctaprocomp.LETRA(ctapro.LETRA());
        ctaprocomp.MONEDAORIG(ctapro.MONEDAORIG());
        ctaprocomp.MONEDAIMP(QStringLiteral("L"));
        ctaprocomp.CONDCOMPRA(ctapro.CONDCOMPRA());
        ctaprocomp.FECCONTAB(ctapro.FECCONTAB());
        ctaprocomp.FecEmision(ctapro.FecEmision());
        ctaprocomp.FECVENC(ctapro.FECVENC());
        ctaprocomp.SIGNO(ctapro.SIGNO());
        ctaprocomp.SIGNOSALDO(ctapro.SIGNOSALDO());
        ctaprocomp.NOGRAVT1ML(ctapro.TOTALML());
        ctaprocomp.TOTALML(ctapro.TOTALML());
        ctaprocomp.GRAVGANML(RutinasGenerales::RedondeaMonedaLocal(ctaprocomp.GRAVGANML() + ctaprocomp.NOGRAVT1ML()));
        ctaprocomp.NOGRAVT1ME(ctapro.TOTALME());
        ctaprocomp.TOTALME(ctapro.TOTALME());
        ctaprocomp.GRAVGANME(RutinasGenerales::Redondea2(ctaprocomp.GRAVGANME() + ctaprocomp.NOGRAVT1ME()));
        ctaprocomp.Hojas(1);
        ctaprocomp.Cotizacion(cotizacion);
        ctaprocomp.RAZSOCIAL(ctapro.RAZSOCIAL());
        ctaprocomp.CUIT(proveedor.CUIT());
        ctaprocomp.Operacion(QStringLiteral("01"));
        ctaprocomp.Clasificacion(proveedor.SERVICIOS());
        ctaprocomp.CODRETGAN(proveedor.RETGAN());
        ctaprocomp.REFERENCIA(lote);
        ctaprocomp.FISCAL(marcaFiscal);
        ctaprocomp.Cai(cai);
        ctaprocomp.VTOCAI(vtoCai);
        ctaprocomp.PROVINCIA(proveedor.PROVINCIA());

        AsientoSugiere(marcaAsiento, modelo, signo, cuentaComprobante, proveedor, ctaprocomp);

        // every write is a step: what it read or wrote on the way must have worked too
        bool ok = !fallo();
        if (ok) ok = ctaprocomp.Grabar(QStringLiteral("I")) && !fallo();
        if (ok) ok = ctapro.Grabar(QStringLiteral("I")) && !fallo();
        if (ok)
            ok = RutinasZebrio::GrabaTasasComprobante(QStringLiteral("P"), ctaprocomp.Proveedor(), ctaprocomp.NROINTERNO(),
                                                      ctaprocomp.CODIGO(), GrillaTasasML, GrillaTasasME, QString())
                 && !fallo();
        if (ok)
            ok = RutinasZebrio::GrabaImputacionesProveedor(ctaprocomp.Proveedor(), ctaprocomp.NROINTERNO(),
                                                           ctaprocomp.CODIGO(), TablaAsiento)
                 && !fallo();
        // The audit row belongs to the voucher: if it cannot be written, neither is the voucher.
        if (ok)
            ok = RutinasPelvor::GrabaAuditoria(QStringLiteral("CC"), QStringLiteral("N"),
                                               ctapro.Proveedor() + ctapro.Cabeza() + ctapro.CODCABEZA()
                                                   + ctapro.APLICADO() + ctapro.CODAPLICAD(),
                                               QString(), QStringLiteral("CTAPRO"))
                 && !fallo();
        // what is still held back is written now, with the commit
        if (ok) ok = ConexionGestion->EnviaPendientes(true) && !fallo();
        // a commit the engine refuses (a full disk) fails this voucher, not the program
        if (ok) ok = RutinasBaseDatos::Confirmar(*ConexionGestion);
        if (!ok) {
            errorAlGrabar();
            break;
        }
        ++leidos;
        ++guardados;
    }
    informe.enCurso.clear();
    ConexionGestion->SetAgrupaEscrituras(agrupaba);
    rs.Close();
    unsetCursor();
    Interfaz::RelojArena(false);
    // a run whose report lost a line is not a finished one
    const QString resultado = todoBien && !cancelado && !CancelarProceso && !informe.Fallo()
                                  ? QStringLiteral("Proceso Terminado")
                                  : QStringLiteral("Proceso Cancelado");
    informe.Fin(resultado);
    // a run that lost the server says so: the program must start again
    const bool perdida = ConexionGestion->ConexionPerdida();
    Interfaz::MsgBox(resultado + QStringLiteral(".\r\n\r\nSe guardó el archivo Lote") + lote
                         + QStringLiteral(".txt\r\n\r\nEn ") + CarpetaEmpresa
                         + QStringLiteral("\r\n\r\nCon las novedades del proceso.")
                         + (perdida ? QStringLiteral("\r\n\r\n") + clsConexion::TextoConexionPerdida() : QString()),
                     perdida ? Interfaz::vbCritical : Interfaz::vbExclamation, titulo);
    CancelarProceso = false;
}

void FRMAltaCtaPro::AsientoSugiere(QString& marcaAsiento, QString& modelo, QString& signo, QString& cuentaComprobante,
                                   ClsProveedo& proveedor, ClsCtaprocomp& comprobante)
{
    TablaAsiento.Redim(RutinasZebrio::UltimaFilaImputaciones, RutinasZebrio::UltimaColumnaImputaciones);
    if (marcaAsiento.isEmpty() || (comprobante.TOTALML() == 0 && comprobante.TOTALME() == 0)) return;
    TablaImportes importes(100, 1);
    const TablaTexto* grillas[2] = {&GrillaTasasML, &GrillaTasasME};
    importes(1, 0) = comprobante.GRAVT1ML();
    importes(1, 1) = comprobante.GRAVT1ME();
    importes(2, 0) = comprobante.NOGRAVT1ML();
    importes(2, 1) = comprobante.NOGRAVT1ME();
    importes(3, 0) = comprobante.IVAT1ML();
    importes(3, 1) = comprobante.IVAT1ME();
    importes(4, 0) = comprobante.IVANOIT1ML();
    importes(4, 1) = comprobante.IVANOIT1ME();
    importes(13, 0) = comprobante.TOTALML();
    importes(13, 1) = comprobante.TOTALME();
    for (int m = 0; m < 2; ++m) {
        const TablaTexto& g = *grillas[m];
        const QString a = QStringLiteral("A");
        for (int n = 1; n <= 4; ++n) {
            importes(4 + n, m) = RutinasZebrio::ImporteTasaAsiento(n, g, QStringLiteral("IV"), a);
            importes(37 + n, m) = RutinasZebrio::ImporteTasaAsiento(n, g, QStringLiteral("GR"), a);
            importes(41 + n, m) = RutinasZebrio::ImporteTasaAsiento(n, g, QStringLiteral("NG"), a);
        }
        for (int n = 5; n <= 6; ++n) {
            importes(46 + n, m) = RutinasZebrio::ImporteTasaAsiento(n, g, QStringLiteral("GR"), a);
            importes(48 + n, m) = RutinasZebrio::ImporteTasaAsiento(n, g, QStringLiteral("NG"), a);
            importes(50 + n, m) = RutinasZebrio::ImporteTasaAsiento(n, g, QStringLiteral("IV"), a);
        }
    }
    TablaTexto jurisdicciones(0, 10);
    RutinasZebrio::SugiereAsientoProveedor(modelo, ParametrosEmpresa.Sucursal, signo, cuentaComprobante, TablaAsiento,
                                           importes, jurisdicciones, true, comprobante.MONEDAORIG(), proveedor,
                                           &modelosDelProceso_);
}
