#include "records/suppliers/ClsCtaprocomp.h"

#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QDate>

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d;
    d.tabla = QStringLiteral("CTAPROCOMP");
    d.sustantivo = QStringLiteral("Comprobante");
    d.columnas = {
    {"PROVEEDOR", TipoCampo::Texto, QString(), 0},
    {"NROINTERNO", TipoCampo::Texto, QString(), 0},
    {"CODIGO", TipoCampo::Texto, QString(), 0},
    {"LETRA", TipoCampo::Texto, QStringLiteral("A"), 0},
    {"NROREAL", TipoCampo::Texto, QString(), 0},
    {"CONDCOMPRA", TipoCampo::Texto, QString(), 0},
    {"MONEDAIMP", TipoCampo::Texto, QStringLiteral("L"), 0},
    {"MONEDAORIG", TipoCampo::Texto, QStringLiteral("L"), 0},
    {"FECCONTAB", TipoCampo::Fecha, 0.0, 0},
    {"FECEMISION", TipoCampo::Fecha, 0.0, 0},
    {"HORAEMISION", TipoCampo::Texto, QString(), 0},
    {"FECVENC", TipoCampo::Fecha, 0.0, 0},
    {"SIGNO", TipoCampo::Entero, 1, 0},
    {"SIGNOSALDO", TipoCampo::Entero, 1, 0},
    {"TOTALML", TipoCampo::Doble, 0, 0},
    {"GRAVT1ML", TipoCampo::Doble, 0, 0},
    {"NOGRAVT1ML", TipoCampo::Doble, 0, 0},
    {"EXENTOML", TipoCampo::Doble, 0, 0},
    {"IVAT1ML", TipoCampo::Doble, 0, 0},
    {"IVANOIT1ML", TipoCampo::Doble, 0, 0},
    {"GRAVGANML", TipoCampo::Doble, 0, 0},
    {"PERCIBML", TipoCampo::Doble, 0, 0},
    {"PERCIVAML", TipoCampo::Doble, 0, 0},
    {"IMPINTML", TipoCampo::Doble, 0, 0},
    {"RECFINML", TipoCampo::Doble, 0, 0},
    {"BONIFICML", TipoCampo::Doble, 0, 0},
    {"DESCARTML", TipoCampo::Doble, 0, 0},
    {"FILLERX1L", TipoCampo::Doble, 0, 0},
    {"FILLERX2L", TipoCampo::Doble, 0, 0},
    {"PERCADUML", TipoCampo::Doble, 0, 0},
    {"TOTALME", TipoCampo::Doble, 0, 0},
    {"GRAVT1ME", TipoCampo::Doble, 0, 0},
    {"NOGRAVT1ME", TipoCampo::Doble, 0, 0},
    {"EXENTOME", TipoCampo::Doble, 0, 0},
    {"IVAT1ME", TipoCampo::Doble, 0, 0},
    {"IVANOIT1ME", TipoCampo::Doble, 0, 0},
    {"GRAVGANME", TipoCampo::Doble, 0, 0},
    {"PERCIBME", TipoCampo::Doble, 0, 0},
    {"PERCIVAME", TipoCampo::Doble, 0, 0},
    {"IMPINTME", TipoCampo::Doble, 0, 0},
    {"RECFINME", TipoCampo::Doble, 0, 0},
    {"BONIFICME", TipoCampo::Doble, 0, 0},
    {"DESCARTME", TipoCampo::Doble, 0, 0},
    {"FILLERX1E", TipoCampo::Doble, 0, 0},
    {"FILLERX2E", TipoCampo::Doble, 0, 0},
    {"PERCADUME", TipoCampo::Doble, 0, 0},
    {"RETSERVPOR", TipoCampo::Simple, 0, 0},
    {"RETSERV", TipoCampo::Doble, 0, 0},
    {"RETCONSPOR", TipoCampo::Simple, 0, 0},
    {"RETCONS", TipoCampo::Doble, 0, 0},
    {"RETCONSARQ", TipoCampo::Doble, 0, 0},
    {"COTIZACION", TipoCampo::Doble, 0, 0},
    {"COTIZACIONFCE", TipoCampo::Doble, 0, 0},
    {"RAZSOCIAL", TipoCampo::Texto, QString(), 0},
    {"CUIT", TipoCampo::Texto, QString(), 0},
    {"USOINTERNO", TipoCampo::Texto, QString(), 0},
    {"CODRETGAN", TipoCampo::Texto, QString(), 0},
    {"FECALTA", TipoCampo::Fecha, 0.0, 0},
    {"USUARIO", TipoCampo::Texto, QString(), 0},
    {"FECMOD", TipoCampo::Fecha, 0.0, 0},
    {"USRMOD", TipoCampo::Texto, QString(), 0},
    {"FECTRANS", TipoCampo::Fecha, 0.0, 0},
    {"OPERACION", TipoCampo::Texto, QString(), 0},
    {"ORDENCPRA", TipoCampo::Texto, QString(), 0},
    {"REMITO", TipoCampo::Texto, QString(), 0},
    {"FECSUB", TipoCampo::Fecha, 0.0, 0},
    {"FECHAFC", TipoCampo::Fecha, 0.0, 0},
    {"NRORECFC", TipoCampo::Texto, QString(), 0},
    {"LETRAFC", TipoCampo::Texto, QString(), 0},
    {"CAIFC", TipoCampo::Texto, QString(), 0},
    {"REFERENCIA", TipoCampo::Texto, QString(), 0},
    {"COMENTARIO", TipoCampo::Texto, QString(), 0},
    {"FACTURA", TipoCampo::Texto, QString(), 0},
    {"CODFACTURA", TipoCampo::Texto, QString(), 0},
    {"VTOCAI", TipoCampo::Fecha, 0.0, 0},
    {"ESTADOFCE", TipoCampo::Texto, QString(), 0},
    {"OPCIONFCE", TipoCampo::Texto, QString(), 0},
    {"ESTADOFISCO", TipoCampo::Texto, QString(), 0},
    {"FISCAL", TipoCampo::Texto, QStringLiteral("N"), 0},
    {"HOJAS", TipoCampo::Entero, 1, 0},
    {"CAI", TipoCampo::Texto, QString(), 0},
    {"CONCEPTO", TipoCampo::Texto, QString(), 0},
    {"FECANULACION", TipoCampo::Fecha, 0.0, 0},
    {"USRANULACION", TipoCampo::Texto, QString(), 0},
    {"MOTANULACION", TipoCampo::Texto, QString(), 0},
    {"CODANULACION", TipoCampo::Texto, QString(), 0},
    {"DESPACHO", TipoCampo::Texto, QString(), 0},
    {"ORIGEN", TipoCampo::Texto, QString(), 0},
    {"ADUANA", TipoCampo::Texto, QString(), 0},
    {"FECHADESP", TipoCampo::Fecha, 0.0, 0},
    {"ANIODESP", TipoCampo::Texto, QString(), 0},
    {"DESTINACION", TipoCampo::Texto, QString(), 0},
    {"IMPADUANERA", TipoCampo::Doble, 0, 0},
    {"MONEDAIMPORTACION", TipoCampo::Texto, QString(), 0},
    {"OPTRANSITORIA", TipoCampo::Texto, QString(), 0},
    {"USRAUTORIZO", TipoCampo::Texto, QString(), 0},
    {"FECAUTORIZO", TipoCampo::Fecha, 0.0, 0},
    {"XFILLER", TipoCampo::Texto, QString(), 0},
    {"RETLIMP", TipoCampo::Doble, 0, 0},
    {"RETLIMPPOR", TipoCampo::Simple, 0, 0},
    {"PERCVAML", TipoCampo::Doble, 0, 0},
    {"PERCVAME", TipoCampo::Doble, 0, 0},
    {"PERCOTRML", TipoCampo::Doble, 0, 0},
    {"PERCOTRME", TipoCampo::Doble, 0, 0},
    {"COTIZACIONT", TipoCampo::Doble, 0, 0},
    {"TOTALMT", TipoCampo::Doble, 0, 0},
    {"CLASIFICACION", TipoCampo::Texto, QString(), 0},
    {"RECIBO", TipoCampo::Texto, QString(), 0},
    {"COBRADOR", TipoCampo::Texto, QString(), 0},
    {"FECHAREC", TipoCampo::Fecha, 0.0, 0},
    {"RETENERIIBB", TipoCampo::Texto, QStringLiteral("S"), 0},
    {"PROVINCIA", TipoCampo::Texto, QString(), 0},
    {"ABSORCIONIVA", TipoCampo::Doble, 0, 0},
    {"ABSORCIONRENTA", TipoCampo::Doble, 0, 0},
    {"ORDENIMPORT", TipoCampo::Texto, QString(), 0},
    {"FOLIO", TipoCampo::Texto, QString(), 0},
    {"GASTOIMPORT", TipoCampo::Texto, QString(), 0},
    {"ACTGASTOIMPORT", TipoCampo::Texto, QStringLiteral("N"), 0},
    {"CDC", TipoCampo::Texto, QString(), 0},
    {"MOTEMISION", TipoCampo::Texto, QString(), 0},
    {"NROASOCIADO", TipoCampo::Texto, QString(), 0},
    {"CODASOCIADO", TipoCampo::Texto, QString(), 0},
    {"NROORDEN", TipoCampo::Texto, QString(), 0},
        {"FECDEVENG", TipoCampo::Fecha, 0.0, SinInsertar | SinComparar},
    };
    d.clave = {ClsCtaprocomp::cPROVEEDOR, ClsCtaprocomp::cNROINTERNO, ClsCtaprocomp::cCODIGO};
    d.sellos = FormaSellos::Objeto;
    d.sellosModificacion = true;
    d.columnas[ClsCtaprocomp::cFECALTA].banderas |= ConHora;
    // written only by the insert and by the annulment
    d.columnas[ClsCtaprocomp::cUSRANULACION].banderas |= SinComparar;
    d.columnas[ClsCtaprocomp::cCOMENTARIO].banderas |= SoloRecortaDerecha;
    d.columnas[ClsCtaprocomp::cCONCEPTO].banderas |= SoloRecortaDerecha;
    // the audit text leaves out a few columns and moves two
    const std::vector<int> fuera = {ClsCtaprocomp::cCOTIZACIONFCE, ClsCtaprocomp::cMOTANULACION,
                                    ClsCtaprocomp::cCODANULACION,  ClsCtaprocomp::cACTGASTOIMPORT,
                                    ClsCtaprocomp::cCDC,           ClsCtaprocomp::cMOTEMISION,
                                    ClsCtaprocomp::cNROASOCIADO,   ClsCtaprocomp::cCODASOCIADO,
                                    ClsCtaprocomp::cNROORDEN,      ClsCtaprocomp::cFECDEVENG};
    for (int i = 0; i < ClsCtaprocomp::cCantidad; ++i) {
        if (std::find(fuera.begin(), fuera.end(), i) != fuera.end()) continue;
        d.ordenDiferencias.push_back(i);
        if (i == ClsCtaprocomp::cPERCOTRME) d.ordenDiferencias.push_back(ClsCtaprocomp::cNROORDEN);
        if (i == ClsCtaprocomp::cCLASIFICACION) d.ordenDiferencias.push_back(ClsCtaprocomp::cFECDEVENG);
    }
    return d;
}

const QString kTituloLeer = QStringLiteral("Leyendo Comprobante");

} // namespace

const Definicion& ClsCtaprocomp::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtaprocomp::ClsCtaprocomp() : RegistroEntidad(Definicion()) {}

bool ClsCtaprocomp::Leer(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                         bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDProveedor, IDNrointerno, IDCodigo}, MensajeInexistente, poClausula);
}

bool ClsCtaprocomp::LeerPorNroReal(const QString& IDProveedor, const QString& IDNroReal, const QString& IDCodigo,
                                   double IDFecemision, bool MensajeInexistente, const QString& poClausula)
{
    QString sentencia = poClausula;
    if (Vb::Trim(poClausula).isEmpty()) {
        const QString p = Vb::Trim(IDProveedor).isEmpty() ? Proveedor() : IDProveedor;
        const QString n = Vb::Trim(IDNroReal).isEmpty() ? NROREAL() : IDNroReal;
        const QString c = Vb::Trim(IDCodigo).isEmpty() ? CODIGO() : IDCodigo;
        const double f = IDFecemision == 0 ? FecEmision() : IDFecemision;
        sentencia = QStringLiteral("SELECT * FROM CTAPROCOMP WHERE PROVEEDOR = ") + Comillas(p) +
                    QStringLiteral(" AND NROREAL = ") + Comillas(n) + QStringLiteral(" AND CODIGO = ") + Comillas(c) +
                    QStringLiteral(" AND FECEMISION = ") + LiteralFecha(f);
    }
    return LeerSentencia(sentencia, kTituloLeer, MensajeInexistente, TextoInexistente({}));
}

bool ClsCtaprocomp::Existe(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                           bool MensajeExistente)
{
    return ExisteClave({IDProveedor, IDNrointerno, IDCodigo}, MensajeExistente);
}

QString ClsCtaprocomp::Donde(const QStringList& claves, const QString& igual) const
{
    return CondicionClave(claves, igual);
}

bool ClsCtaprocomp::Eliminar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo)
{
    const QStringList k = ResolverClaves({IDProveedor, IDNrointerno, IDCodigo});
    if (!ClaveCompleta(k, QStringLiteral("Eliminando Comprobante"))) return false;
    const QString borra = BorraDe();
    const QString donde = Donde(k, QStringLiteral(" = "));
    return EjecutarEnOrden({
        {borra + QStringLiteral(" CTAPROTASAS") + donde, QStringLiteral("Eliminando Tasas del Comprobante")},
        {borra + QStringLiteral(" CTAPROASTO") + donde, QStringLiteral("Eliminando Imputaciones")},
        {borra + QStringLiteral(" CTAPROPERCEP") + donde, QStringLiteral("Eliminando Percepciones")},
        {borra + QStringLiteral(" CTAPROCOMP") + donde, QStringLiteral("Eliminando Comprobante")},
    });
}

void ClsCtaprocomp::AntesDeInsertar()
{
    if (SIGNOSALDO() == 0) FECSUB(FECCONTAB());
}

bool ClsCtaprocomp::DespuesDeGrabar(const QString& Opcion, bool corrioSentencia)
{
    if (Opcion == QLatin1String("I") && corrioSentencia) return GrabaProvCais();
    return true;
}

bool ClsCtaprocomp::GrabaProvCais()
{
    const QString titulo = QStringLiteral("Actualizando CAIs");
    const QString pais = ConexionActiva() ? Vb::Trim(ConexionActiva()->PAIS()) : QString();
    double vencimiento = VTOCAI();
    if (FISCAL() == QLatin1String("V"))
        vencimiento = Vb::FechaOle(QDate(Vb::DesdeOle(FecEmision()).year(), 12, 31));
    const QString fiscal = FISCAL();
    const bool fiscalValido = fiscal == QLatin1String("N") || fiscal == QLatin1String("V") ||
                              fiscal == QLatin1String("A") ||
                              (fiscal == QLatin1String("E") && pais == QLatin1String("P"));
    if (Cai().isEmpty() || vencimiento <= 0 || Proveedor().startsWith(QLatin1String("99")) || !fiscalValido)
        return true;

    QString sucursal;
    if (!pais.isEmpty())
        sucursal = Vb::Left(NROREAL(), ConexionActiva() ? ConexionActiva()->LongitudSucursal() : 4);
    else
        sucursal = Vb::Left(NROREAL(), NROREAL().size() < 13 ? 4 : 5);

    Recordset rs;
    int hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") +
                                          Comillas(QStringLiteral("SI121") + CODIGO()),
                                      rs, QStringLiteral("Leyendo código de comprobante"), titulo);
    if (hay < 0) return false;
    if (hay == 0) {
        CerrarLectura(rs);
        return true;
    }
    QString tipo = Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 16, 2);
    CerrarLectura(rs);
    if (tipo == QLatin1String("FF")) tipo = QStringLiteral("FP");
    else if (tipo == QLatin1String("FN")) tipo = QStringLiteral("CP");
    if (tipo != QLatin1String("FP") && tipo != QLatin1String("DP") && tipo != QLatin1String("CP") &&
        tipo != QLatin1String("RF"))
        return true;

    const QString donde = QStringLiteral(" WHERE PROVEEDOR=") + Comillas(Proveedor()) + QStringLiteral(" AND TIPOCOMP=") +
                          Comillas(tipo) + QStringLiteral(" AND LETRA=") + Comillas(LETRA()) +
                          QStringLiteral(" AND SUCURSAL=") + Comillas(sucursal);
    hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT PROVEEDOR FROM PROVCAIS") + donde, rs,
                                  QStringLiteral("Leyendo CAIS"), titulo);
    if (hay < 0) return false;
    CerrarLectura(rs);
    if (hay > 0) {
        return EjecutarEscritura(QStringLiteral("UPDATE PROVCAIS SET CAI=") + Comillas(Cai()) +
                                     QStringLiteral(",VTOCAI=") + LiteralFecha(vencimiento) + donde +
                                     QStringLiteral(" AND VTOCAI<=") + LiteralFecha(vencimiento),
                                 QStringLiteral("Actualizando CAIS"), nullptr, titulo);
    }
    return EjecutarEscritura(QStringLiteral("INSERT INTO PROVCAIS (PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI,VTOCAI) VALUES (") +
                                 Comillas(Proveedor()) + QLatin1Char(',') + Comillas(tipo) + QLatin1Char(',') +
                                 Comillas(LETRA()) + QLatin1Char(',') + Comillas(sucursal) + QLatin1Char(',') +
                                 Comillas(Cai()) + QLatin1Char(',') + LiteralFecha(vencimiento) + QLatin1Char(')'),
                             QStringLiteral("Grabando CAIS"), nullptr, titulo);
}

// ---------------------------------------------------------------- operations

bool ClsCtaprocomp::Anular(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                           const QString& CodigoAnula, const QString& MotivoAnula)
{
    const QString titulo = QStringLiteral("Anulando Comprobante");
    const QStringList k = ResolverClaves({IDProveedor, IDNrointerno, IDCodigo});
    if (!ClaveCompleta(k, titulo)) return false;
    const QString borra = BorraDe();
    const QString donde = Donde(k, QStringLiteral(" = "));
    if (!EjecutarEscritura(borra + QStringLiteral(" CTAPROTASAS") + donde,
                           QStringLiteral("Eliminando Tasas del Comprobante"), nullptr, titulo))
        return false;
    if (!EjecutarEscritura(borra + QStringLiteral(" CTAPROASTO") + donde, QStringLiteral("Eliminando Imputaciones"),
                           nullptr, titulo))
        return false;
    static const char* const ceros[] = {
        "GRAVT1ML",  "NOGRAVT1ML", "IVAT1ML",    "IVANOIT1ML", "IMPINTML",   "PERCIVAML",     "PERCIBML",
        "RECFINML",  "DESCARTML",  "BONIFICML",  "FILLERX1L",  "FILLERX2L",  "GRAVGANML",     "PERCADUML",
        "TOTALME",   "GRAVT1ME",   "NOGRAVT1ME", "IVAT1ME",    "IVANOIT1ME", "IMPINTME",      "PERCIVAME",
        "PERCIBME",  "RECFINME",   "DESCARTME",  "BONIFICME",  "FILLERX1E",  "FILLERX2E",     "GRAVGANME",
        "PERCADUME", "COTIZACION", "COTIZACIONFCE", "RETSERVPOR", "RETSERV", "RETCONSPOR",   "RETCONS",
        "RETCONSARQ", "RETLIMPPOR", "RETLIMP",   "IMPADUANERA", "PERCVAML",  "PERCVAME",      "PERCOTRML",
        "PERCOTRME", "SIGNO",      "SIGNOSALDO", "COTIZACIONT", "TOTALMT",   "ABSORCIONIVA"};
    QString s = QStringLiteral("UPDATE CTAPROCOMP SET FECANULACION=") + FechaNow() +
                QStringLiteral(",USRANULACION=") + Comillas(Usuario()) + QStringLiteral(",MOTANULACION=") +
                Comillas(MotivoAnula) + QStringLiteral(",CODANULACION=") + Comillas(CodigoAnula) +
                QStringLiteral(",TOTALML=0,");
    for (const char* c : ceros) s += QLatin1String(c) + QStringLiteral("=0,");
    s += QStringLiteral("ABSORCIONRENTA=0") + donde;
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::Aceptar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                            double Cotizacion)
{
    const QString titulo = QStringLiteral("Aceptando Comprobante de Crédito");
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, titulo)) return false;
    const QString s = QStringLiteral("UPDATE CTAPROCOMP SET FECRECACEP=") + FechaNow() +
                      QStringLiteral(",USRRECACEP=") + Comillas(Usuario()) + QStringLiteral(",COTIZACIONFCE=") +
                      TextoNumero(Cotizacion) + Donde(k, QStringLiteral(" = "));
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::Rechazar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                             const QString& CodigoRechazo, const QString& MotivoRechazo, const QString& Justificacion)
{
    const QString titulo = QStringLiteral("Rechazando Comprobante de Crédito");
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, titulo)) return false;
    const QString motivo = Vb::Trim(MotivoRechazo) + QStringLiteral("\r\n\r\n") + Vb::Trim(Justificacion);
    const QString s = QStringLiteral("UPDATE CTAPROCOMP SET FECRECACEP=") + FechaNow() +
                      QStringLiteral(",USRRECACEP=") + Comillas(Usuario()) + QStringLiteral(",CODRECHAZO=") +
                      Comillas(CodigoRechazo) + QStringLiteral(",MOTANULACION=") + Comillas(motivo) +
                      Donde(k, QStringLiteral(" = "));
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::EventoReceptor(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                                   const QString& EVENTO, const QString& MOTIVO, const QString& RESULTADO)
{
    const QString titulo = QStringLiteral("Actualizando Evento Receptor");
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, titulo)) return false;
    QString s = QStringLiteral("UPDATE CTAPROCOMP SET ESTADOFCE=") + Comillas(EVENTO) + QStringLiteral(",FECRECACEP=") +
                FechaHoraNow() + QStringLiteral(",USRRECACEP=") + Comillas(Usuario());
    if (!MOTIVO.isEmpty()) s += QStringLiteral(",MOTANULACION=") + Comillas(MOTIVO);
    if (!RESULTADO.isEmpty()) s += QStringLiteral(",ESTADOFISCO=") + Comillas(RESULTADO);
    s += Donde(k, QStringLiteral(" = "));
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::ActualizaEstado(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                                    const QString& NuevoEstado, const QString& NuevaOpcionTransferencia,
                                    qint32& RegistrosAfectados)
{
    const QString tituloError = QStringLiteral("Actualizando Estado y Transferencia en Comprobante de Crédito");
    const bool estado = !Vb::Trim(NuevoEstado).isEmpty();
    const bool opcion = !Vb::Trim(NuevaOpcionTransferencia).isEmpty();
    if (!estado && !opcion) return true;
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, tituloError)) return false;
    QString cambios;
    if (estado) {
        cambios = QStringLiteral("ESTADOFCE=") + Comillas(NuevoEstado);
        if (opcion) cambios += QStringLiteral(",OPCIONFCE=") + Comillas(NuevaOpcionTransferencia);
    } else {
        cambios = QStringLiteral("OPCIONFCE=") + Comillas(NuevaOpcionTransferencia);
    }
    if (!EjecutarEnFila(QStringLiteral("UPDATE CTAPROCOMP SET ") + cambios + Donde(k, QStringLiteral("=")),
                        QStringLiteral("Actualizando el Estado y Transferencia en Comprobantes"), k, tituloError))
        return false;
    qint64 filas = 0;
    const QString cta = QStringLiteral("UPDATE CTAPRO SET ") + cambios + QStringLiteral(" WHERE PROVEEDOR=") +
                        Comillas(IDProveedor) + QStringLiteral(" AND NROINTERNO=") + Comillas(IDNrointerno) +
                        QStringLiteral(" AND CODAPLICAD=") + Comillas(IDCodigo);
    if (!EjecutarEscritura(cta, QStringLiteral("Actualizando el Estado y Transferencia en Cuenta Corriente"), &filas,
                           tituloError))
        return false;
    RegistrosAfectados = qint32(filas);
    return true;
}

bool ClsCtaprocomp::ActualizaEstadoFisco(const QString& IDProveedor, const QString& IDNrointerno,
                                         const QString& IDCodigo, const QString& NuevoEstado)
{
    if (Vb::Trim(NuevoEstado).isEmpty()) return true;
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    return EjecutarEnFila(QStringLiteral("UPDATE CTAPROCOMP SET ESTADOFISCO=") + Comillas(NuevoEstado) +
                              Donde(k, QStringLiteral("=")),
                          QStringLiteral("Actualizando el Estado Fiscal"), k,
                          QStringLiteral("Actualizando Estado Fiscal"));
}

bool ClsCtaprocomp::ActualizaAsientoGenerado()
{
    const QStringList k = {Proveedor(), NROINTERNO(), CODIGO()};
    return EjecutarEnFila(QStringLiteral("UPDATE CTAPROCOMP SET GENERADO='S'") + Donde(k, QStringLiteral("=")),
                          QStringLiteral("Actualizando Asiento Generado"), k);
}
