#pragma once
// One internal message with its recipients (tables MENSAJES and MENSAJESPARA).
// The object works on the connection its creator gives it and never opens a
// transaction: the caller's transaction holds the message and its recipients.
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

class clsConexion;
class Recordset;

class ClsMensajes {
public:
    static constexpr int MaximoDestinatarios = 500;

    ClsMensajes();

    qint32 ID = 0;
    double Fecha = 0;            // OLE date and time
    QString Asunto;
    QString NOTA;                // column TEXTO
    QString DE;
    QString PRIORIDAD = QStringLiteral("Normal");
    QString CumplirTarea = QStringLiteral("No");
    // The recipients summary as read (the "PARA" column); written from the recipients.
    QString PARA() const { return para_; }

    std::array<QString, MaximoDestinatarios + 1> DESTINO;
    std::array<QString, MaximoDestinatarios + 1> DESTINATARIO;
    std::array<double, MaximoDestinatarios + 1> LEIDA{};
    std::array<double, MaximoDestinatarios + 1> CUMPLIDA{};
    qint16 CantidadDestinatarios() const { return MaximoDestinatarios; }

    // By column name: ID, FECHA, ASUNTO, NOTA, DE, PRIORIDAD, CUMPLIRTAREA.
    // Any other name is an error "La propiedad <name> no existe." (ok = false).
    QVariant Propiedad(const QString& nombre, bool* ok = nullptr) const;
    bool SetPropiedad(const QString& nombre, const QVariant& valor);
    // The error text of the last failed Propiedad.
    QString ErrorPropiedad;

    void SetConexionActiva(std::shared_ptr<clsConexion> c) { conexion_ = std::move(c); }
    std::shared_ptr<clsConexion> ConexionActiva() const { return conexion_; }

    void Limpiar();
    void LimpiarDestinatarios();
    void LimpiarLeidaCumplida();
    bool Leer(qint32 id, bool mostrarInexistente = false, const QString& clausula = QString());
    void LeerDeRecordset(const Recordset& rs);
    bool Existe(qint32 id, bool mostrarExistente = false, bool mostrarInexistente = false);
    bool Eliminar(qint32 id);
    QString Diferencias() const;
    bool Grabar(const QString& opcion, const QString& clausula = QString());

    // The PARA summary of the recipients ("CC:" and "CCO:" prefixes; below 256 characters).
    QString ArmaPara() const;

private:
    void InicializaCampos();
    void GuardaValoresOriginales();
    bool LeerDestinatarios(qint32 id);
    bool GrabarDestinatarios(const QString& opcion, qint32 id);
    void InformaError(const QString& titulo);
    QString PrefijoDelete() const;
    // The recipients as one text, to tell whether they changed since read.
    QString ArmaDestinos() const;
    [[noreturn]] void FallaLectura(const QString& titulo);

    std::shared_ptr<clsConexion> conexion_;
    QString para_;
    qint32 idOriginal_ = 0;
    double fechaOriginal_ = 0;
    QString asuntoOriginal_, notaOriginal_, deOriginal_, prioridadOriginal_, cumplirOriginal_;
    QString paraOriginal_;
};
