#pragma once
// Supplier current-account voucher, table CTAPROCOMP: amounts by tax kind in
// local (ML) and foreign (ME) currency, rates, authorisation code, customs
// data, the state of an electronic credit invoice and annulment data.
// An insert also records the voucher's authorisation code in PROVCAIS.
#include "records/suppliers/RegistroEntidad.h"

class ClsCtaprocomp : public Registros::RegistroEntidad {
public:
    enum Columna : int {
        cPROVEEDOR,
        cNROINTERNO,
        cCODIGO,
        cLETRA,
        cNROREAL,
        cCONDCOMPRA,
        cMONEDAIMP,
        cMONEDAORIG,
        cFECCONTAB,
        cFECEMISION,
        cHORAEMISION,
        cFECVENC,
        cSIGNO,
        cSIGNOSALDO,
        cTOTALML,
        cGRAVT1ML,
        cNOGRAVT1ML,
        cEXENTOML,
        cIVAT1ML,
        cIVANOIT1ML,
        cGRAVGANML,
        cPERCIBML,
        cPERCIVAML,
        cIMPINTML,
        cRECFINML,
        cBONIFICML,
        cDESCARTML,
        cFILLERX1L,
        cFILLERX2L,
        cPERCADUML,
        cTOTALME,
        cGRAVT1ME,
        cNOGRAVT1ME,
        cEXENTOME,
        cIVAT1ME,
        cIVANOIT1ME,
        cGRAVGANME,
        cPERCIBME,
        cPERCIVAME,
        cIMPINTME,
        cRECFINME,
        cBONIFICME,
        cDESCARTME,
        cFILLERX1E,
        cFILLERX2E,
        cPERCADUME,
        cRETSERVPOR,
        cRETSERV,
        cRETCONSPOR,
        cRETCONS,
        cRETCONSARQ,
        cCOTIZACION,
        cCOTIZACIONFCE,
        cRAZSOCIAL,
        cCUIT,
        cUSOINTERNO,
        cCODRETGAN,
        cFECALTA,
        cUSUARIO,
        cFECMOD,
        cUSRMOD,
        cFECTRANS,
        cOPERACION,
        cORDENCPRA,
        cREMITO,
        cFECSUB,
        cFECHAFC,
        cNRORECFC,
        cLETRAFC,
        cCAIFC,
        cREFERENCIA,
        cCOMENTARIO,
        cFACTURA,
        cCODFACTURA,
        cVTOCAI,
        cESTADOFCE,
        cOPCIONFCE,
        cESTADOFISCO,
        cFISCAL,
        cHOJAS,
        cCAI,
        cCONCEPTO,
        cFECANULACION,
        cUSRANULACION,
        cMOTANULACION,
        cCODANULACION,
        cDESPACHO,
        cORIGEN,
        cADUANA,
        cFECHADESP,
        cANIODESP,
        cDESTINACION,
        cIMPADUANERA,
        cMONEDAIMPORTACION,
        cOPTRANSITORIA,
        cUSRAUTORIZO,
        cFECAUTORIZO,
        cXFILLER,
        cRETLIMP,
        cRETLIMPPOR,
        cPERCVAML,
        cPERCVAME,
        cPERCOTRML,
        cPERCOTRME,
        cCOTIZACIONT,
        cTOTALMT,
        cCLASIFICACION,
        cRECIBO,
        cCOBRADOR,
        cFECHAREC,
        cRETENERIIBB,
        cPROVINCIA,
        cABSORCIONIVA,
        cABSORCIONRENTA,
        cORDENIMPORT,
        cFOLIO,
        cGASTOIMPORT,
        cACTGASTOIMPORT,
        cCDC,
        cMOTEMISION,
        cNROASOCIADO,
        cCODASOCIADO,
        cNROORDEN,
        cFECDEVENG,
        cCantidad
    };

    ClsCtaprocomp();
    static const Registros::Definicion& Definicion();

    RIVI_TEXTO(Proveedor, cPROVEEDOR)
    RIVI_TEXTO(NROINTERNO, cNROINTERNO)
    RIVI_TEXTO(CODIGO, cCODIGO)
    RIVI_TEXTO(LETRA, cLETRA)
    RIVI_TEXTO(NROREAL, cNROREAL)
    RIVI_TEXTO(CONDCOMPRA, cCONDCOMPRA)
    RIVI_TEXTO(MONEDAIMP, cMONEDAIMP)
    RIVI_TEXTO(MONEDAORIG, cMONEDAORIG)
    RIVI_FECHA(FECCONTAB, cFECCONTAB)
    RIVI_FECHA(FecEmision, cFECEMISION)
    RIVI_TEXTO(HORAEMISION, cHORAEMISION)
    RIVI_FECHA(FECVENC, cFECVENC)
    RIVI_ENTERO(SIGNO, cSIGNO)
    RIVI_ENTERO(SIGNOSALDO, cSIGNOSALDO)
    RIVI_DOBLE(TOTALML, cTOTALML)
    RIVI_DOBLE(GRAVT1ML, cGRAVT1ML)
    RIVI_DOBLE(NOGRAVT1ML, cNOGRAVT1ML)
    RIVI_DOBLE(EXENTOML, cEXENTOML)
    RIVI_DOBLE(IVAT1ML, cIVAT1ML)
    RIVI_DOBLE(IVANOIT1ML, cIVANOIT1ML)
    RIVI_DOBLE(GRAVGANML, cGRAVGANML)
    RIVI_DOBLE(PERCIBML, cPERCIBML)
    RIVI_DOBLE(PERCIVAML, cPERCIVAML)
    RIVI_DOBLE(IMPINTML, cIMPINTML)
    RIVI_DOBLE(RECFINML, cRECFINML)
    RIVI_DOBLE(BONIFICML, cBONIFICML)
    RIVI_DOBLE(DESCARTML, cDESCARTML)
    RIVI_DOBLE(FILLERX1L, cFILLERX1L)
    RIVI_DOBLE(FILLERX2L, cFILLERX2L)
    RIVI_DOBLE(PERCADUML, cPERCADUML)
    RIVI_DOBLE(TOTALME, cTOTALME)
    RIVI_DOBLE(GRAVT1ME, cGRAVT1ME)
    RIVI_DOBLE(NOGRAVT1ME, cNOGRAVT1ME)
    RIVI_DOBLE(EXENTOME, cEXENTOME)
    RIVI_DOBLE(IVAT1ME, cIVAT1ME)
    RIVI_DOBLE(IVANOIT1ME, cIVANOIT1ME)
    RIVI_DOBLE(GRAVGANME, cGRAVGANME)
    RIVI_DOBLE(PERCIBME, cPERCIBME)
    RIVI_DOBLE(PERCIVAME, cPERCIVAME)
    RIVI_DOBLE(IMPINTME, cIMPINTME)
    RIVI_DOBLE(RECFINME, cRECFINME)
    RIVI_DOBLE(BONIFICME, cBONIFICME)
    RIVI_DOBLE(DESCARTME, cDESCARTME)
    RIVI_DOBLE(FILLERX1E, cFILLERX1E)
    RIVI_DOBLE(FILLERX2E, cFILLERX2E)
    RIVI_DOBLE(PERCADUME, cPERCADUME)
    RIVI_SIMPLE(RETSERVPOR, cRETSERVPOR)
    RIVI_DOBLE(RETSERV, cRETSERV)
    RIVI_SIMPLE(RETCONSPOR, cRETCONSPOR)
    RIVI_DOBLE(RETCONS, cRETCONS)
    RIVI_DOBLE(RETCONSARQ, cRETCONSARQ)
    RIVI_DOBLE(Cotizacion, cCOTIZACION)
    RIVI_DOBLE(CotizacionFCE, cCOTIZACIONFCE)
    RIVI_TEXTO(RAZSOCIAL, cRAZSOCIAL)
    RIVI_TEXTO(CUIT, cCUIT)
    RIVI_TEXTO(USOINTERNO, cUSOINTERNO)
    RIVI_TEXTO(CODRETGAN, cCODRETGAN)
    RIVI_FECHA(FECALTA, cFECALTA)
    RIVI_TEXTO(USUARIO, cUSUARIO)
    RIVI_FECHA(FECMOD, cFECMOD)
    RIVI_TEXTO(USRMOD, cUSRMOD)
    RIVI_FECHA(FECTRANS, cFECTRANS)
    RIVI_TEXTO(Operacion, cOPERACION)
    RIVI_TEXTO(ORDENCPRA, cORDENCPRA)
    RIVI_TEXTO(Remito, cREMITO)
    RIVI_FECHA(FECSUB, cFECSUB)
    RIVI_FECHA(FechaFC, cFECHAFC)
    RIVI_TEXTO(NRORECFC, cNRORECFC)
    RIVI_TEXTO(LETRAFC, cLETRAFC)
    RIVI_TEXTO(CAIFC, cCAIFC)
    RIVI_TEXTO(REFERENCIA, cREFERENCIA)
    RIVI_TEXTO(COMENTARIO, cCOMENTARIO)
    RIVI_TEXTO(FACTURA, cFACTURA)
    RIVI_TEXTO(CODFACTURA, cCODFACTURA)
    RIVI_FECHA(VTOCAI, cVTOCAI)
    RIVI_TEXTO(EstadoFCE, cESTADOFCE)
    RIVI_TEXTO(OpcionFCE, cOPCIONFCE)
    RIVI_TEXTO(EstadoFisco, cESTADOFISCO)
    RIVI_TEXTO(FISCAL, cFISCAL)
    RIVI_ENTERO(Hojas, cHOJAS)
    RIVI_TEXTO(Cai, cCAI)
    RIVI_TEXTO(Concepto, cCONCEPTO)
    RIVI_FECHA(FECANULACION, cFECANULACION)
    RIVI_TEXTO(USRANULACION, cUSRANULACION)
    RIVI_TEXTO(MOTANULACION, cMOTANULACION)
    RIVI_TEXTO(CODANULACION, cCODANULACION)
    RIVI_TEXTO(Despacho, cDESPACHO)
    RIVI_TEXTO(Origen, cORIGEN)
    RIVI_TEXTO(ADUANA, cADUANA)
    RIVI_FECHA(FECHADESP, cFECHADESP)
    RIVI_TEXTO(ANIODESP, cANIODESP)
    RIVI_TEXTO(DESTINACION, cDESTINACION)
    RIVI_DOBLE(IMPADUANERA, cIMPADUANERA)
    RIVI_TEXTO(MONEDAIMPORTACION, cMONEDAIMPORTACION)
    RIVI_TEXTO(OPTRANSITORIA, cOPTRANSITORIA)
    RIVI_TEXTO(USRAUTORIZO, cUSRAUTORIZO)
    RIVI_FECHA(FECAUTORIZO, cFECAUTORIZO)
    RIVI_TEXTO(XFILLER, cXFILLER)
    RIVI_DOBLE(RETLIMP, cRETLIMP)
    RIVI_SIMPLE(RETLIMPPOR, cRETLIMPPOR)
    RIVI_DOBLE(PERCVAML, cPERCVAML)
    RIVI_DOBLE(PERCVAME, cPERCVAME)
    RIVI_DOBLE(PERCOTRML, cPERCOTRML)
    RIVI_DOBLE(PERCOTRME, cPERCOTRME)
    RIVI_DOBLE(Cotizaciont, cCOTIZACIONT)
    RIVI_DOBLE(TOTALMT, cTOTALMT)
    RIVI_TEXTO(Clasificacion, cCLASIFICACION)
    RIVI_TEXTO(Recibo, cRECIBO)
    RIVI_TEXTO(Cobrador, cCOBRADOR)
    RIVI_FECHA(FECHAREC, cFECHAREC)
    RIVI_TEXTO(RETENERIIBB, cRETENERIIBB)
    RIVI_TEXTO(PROVINCIA, cPROVINCIA)
    RIVI_DOBLE(ABSORCIONIVA, cABSORCIONIVA)
    RIVI_DOBLE(ABSORCIONRENTA, cABSORCIONRENTA)
    RIVI_TEXTO(ORDENIMPORT, cORDENIMPORT)
    RIVI_TEXTO(FOLIO, cFOLIO)
    RIVI_TEXTO(GASTOIMPORT, cGASTOIMPORT)
    RIVI_TEXTO(ACTGASTOIMPORT, cACTGASTOIMPORT)
    RIVI_TEXTO(CDC, cCDC)
    RIVI_TEXTO(MOTEMISION, cMOTEMISION)
    RIVI_TEXTO(NROASOCIADO, cNROASOCIADO)
    RIVI_TEXTO(CODASOCIADO, cCODASOCIADO)
    RIVI_TEXTO(NROORDEN, cNROORDEN)
    RIVI_FECHA(FECDEVENG, cFECDEVENG)

    bool Leer(const QString& IDProveedor = QString(), const QString& IDNrointerno = QString(),
              const QString& IDCodigo = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // Reads a voucher by its received number and issue date.
    bool LeerPorNroReal(const QString& IDProveedor = QString(), const QString& IDNroReal = QString(),
                        const QString& IDCodigo = QString(), double IDFecemision = 0,
                        bool MensajeInexistente = false, const QString& poClausula = QString());
    bool Existe(const QString& IDProveedor = QString(), const QString& IDNrointerno = QString(),
                const QString& IDCodigo = QString(), bool MensajeExistente = false);
    // Deletes the rate, imputation and perception rows, then the voucher.
    bool Eliminar(const QString& IDProveedor = QString(), const QString& IDNrointerno = QString(),
                  const QString& IDCodigo = QString());

    // Operations on a saved voucher; none reads the row or changes the object.
    bool Anular(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                const QString& CodigoAnula, const QString& MotivoAnula);
    bool Aceptar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                 double Cotizacion);
    bool Rechazar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                  const QString& CodigoRechazo, const QString& MotivoRechazo, const QString& Justificacion);
    bool EventoReceptor(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                        const QString& EVENTO, const QString& MOTIVO, const QString& RESULTADO);
    bool ActualizaEstado(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                         const QString& NuevoEstado, const QString& NuevaOpcionTransferencia,
                         qint32& RegistrosAfectados);
    bool ActualizaEstadoFisco(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                              const QString& NuevoEstado);
    bool ActualizaAsientoGenerado();

protected:
    void AntesDeInsertar() override;
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;

private:
    bool GrabaProvCais();
    QString Donde(const QStringList& claves, const QString& igual) const;
};
