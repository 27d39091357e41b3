#pragma once
// Supplier record, table PROVEEDO: name and address, tax identifiers,
// withholding settings, accounting imputations, bank-payment data and stamps.
#include "records/suppliers/RegistroEntidad.h"

#include <QStringList>
#include <functional>
#include <vector>

class ClsProveedo : public Registros::RegistroEntidad {
public:
    enum Columna : int {
        cNUMERO,
        cRAZONSOC,
        cDIRECCION,
        cLOCALIDAD,
        cCODPOSTAL,
        cPROVINCIA,
        cPAIS,
        cGLN,
        cIMPUESTO,
        cCUIT,
        cIGRBRT,
        cCALCPIBPR,
        cTELEFONOS,
        cDESCUENTO,
        cCODFACT,
        cCONDCPA,
        cTRANSPORTE,
        cFECULTVTA,
        cFECVALCON,
        cIMPUTACML,
        cIMPUTACME,
        cAGRUPA,
        cESTADOCI,
        cRETIVA,
        cRETGAN,
        cRETSUS,
        cRETSUSS,
        cRETSEGUR,
        cRETCONSTRU,
        cORDENCHEQ,
        cORDENBONO,
        cGENERAEST,
        cCODIGOCUIT,
        cAUXILIAR1,
        cAUXILIAR2,
        cAUXILIAR3,
        cAUXILIAR4,
        cEMAIL,
        cWEB,
        cFECVTOGAN,
        cFECVTOIVA,
        cFECVTOSUSS,
        cFECALTA,
        cUSUARIO,
        cFECMOD,
        cUSRMOD,
        cEXCLUSIONIVA,
        cFECVTOEXI,
        cEXCLUSIONGAN,
        cFECVTOEXG,
        cFECINFBCO,
        cFORMAPAGO,
        cCUENTA,
        cSERVICIOS,
        cFISCAL,
        cRETLIM,
        cFECINHAB,
        cCCOSTOSML,
        cCCOSTOSME,
        cANEGOCIOML,
        cANEGOCIOME,
        cIMPUTACRML,
        cIMPUTACRME,
        cCCOSTOSRML,
        cCCOSTOSRME,
        cANEGOCIORML,
        cANEGOCIORME,
        cTERCERMONEDA,
        cCODOTRSIS,
        cCODPAIS,
        cRG3164,
        cCONDGAN,
        cVINCULADO,
        cIDTRIBUTARIA1,
        cFANTASIA,
        cSITUACIONTRIB,
        cABSORBERIVA,
        cABSORBERRENTA,
        cRETIIBBCONF,
        cPERSONA,
        cEXTERIOR,
        cCantidad
    };

    ClsProveedo();
    static const Registros::Definicion& Definicion();

    RIVI_TEXTO(Numero, cNUMERO)
    RIVI_TEXTO(RAZONSOC, cRAZONSOC)
    RIVI_TEXTO(DIRECCION, cDIRECCION)
    RIVI_TEXTO(LOCALIDAD, cLOCALIDAD)
    RIVI_TEXTO(CODPOSTAL, cCODPOSTAL)
    RIVI_TEXTO(PROVINCIA, cPROVINCIA)
    RIVI_TEXTO(PAIS, cPAIS)
    RIVI_TEXTO(GLN, cGLN)
    RIVI_TEXTO(IMPUESTO, cIMPUESTO)
    RIVI_TEXTO(CUIT, cCUIT)
    RIVI_TEXTO(IGRBRT, cIGRBRT)
    RIVI_TEXTO(CALCPIBPR, cCALCPIBPR)
    RIVI_TEXTO(TELEFONOS, cTELEFONOS)
    RIVI_SIMPLE(DESCUENTO, cDESCUENTO)
    RIVI_TEXTO(CODFACT, cCODFACT)
    RIVI_TEXTO(CONDCPA, cCONDCPA)
    RIVI_TEXTO(TRANSPORTE, cTRANSPORTE)
    RIVI_FECHAPOS(FECULTVTA, cFECULTVTA)
    RIVI_FECHAPOS(FECVALCON, cFECVALCON)
    RIVI_TEXTO(IMPUTACML, cIMPUTACML)
    RIVI_TEXTO(IMPUTACME, cIMPUTACME)
    RIVI_TEXTO(Agrupa, cAGRUPA)
    RIVI_TEXTO(ESTADOCI, cESTADOCI)
    RIVI_TEXTO(RETIVA, cRETIVA)
    RIVI_TEXTO(RETGAN, cRETGAN)
    RIVI_TEXTO(RETSUS, cRETSUS)
    RIVI_TEXTO(RetSUSS, cRETSUSS)
    RIVI_TEXTO(RETSEGUR, cRETSEGUR)
    RIVI_TEXTO(RETCONSTRU, cRETCONSTRU)
    RIVI_TEXTO(ORDENCHEQ, cORDENCHEQ)
    RIVI_TEXTO(OrdenBono, cORDENBONO)
    RIVI_TEXTO(GENERAEST, cGENERAEST)
    RIVI_TEXTO(CODIGOCUIT, cCODIGOCUIT)
    RIVI_TEXTO(AUXILIAR1, cAUXILIAR1)
    RIVI_TEXTO(AUXILIAR2, cAUXILIAR2)
    RIVI_TEXTO(AUXILIAR3, cAUXILIAR3)
    RIVI_TEXTO(AUXILIAR4, cAUXILIAR4)
    RIVI_TEXTO(EMAIL, cEMAIL)
    RIVI_TEXTO(WEB, cWEB)
    RIVI_FECHAPOS(FECVTOGAN, cFECVTOGAN)
    RIVI_FECHAPOS(FECVTOIVA, cFECVTOIVA)
    RIVI_FECHAPOS(FECVTOSUSS, cFECVTOSUSS)
    RIVI_FECHAPOS(FECALTA, cFECALTA)
    RIVI_TEXTO(USUARIO, cUSUARIO)
    RIVI_FECHAPOS(FECMOD, cFECMOD)
    RIVI_TEXTO(USRMOD, cUSRMOD)
    RIVI_SIMPLE(EXCLUSIONIVA, cEXCLUSIONIVA)
    RIVI_FECHAPOS(FECVTOEXI, cFECVTOEXI)
    RIVI_SIMPLE(EXCLUSIONGAN, cEXCLUSIONGAN)
    RIVI_FECHAPOS(FECVTOEXG, cFECVTOEXG)
    RIVI_FECHAPOS(FECINFBCO, cFECINFBCO)
    RIVI_TEXTO(FORMAPAGO, cFORMAPAGO)
    RIVI_TEXTO(Cuenta, cCUENTA)
    RIVI_TEXTO(SERVICIOS, cSERVICIOS)
    RIVI_TEXTO(FISCAL, cFISCAL)
    RIVI_TEXTO(RETLIM, cRETLIM)
    RIVI_FECHAPOS(FECINHAB, cFECINHAB)
    RIVI_TEXTO(CCOSTOSML, cCCOSTOSML)
    RIVI_TEXTO(CCOSTOSME, cCCOSTOSME)
    RIVI_TEXTO(ANEGOCIOML, cANEGOCIOML)
    RIVI_TEXTO(ANEGOCIOME, cANEGOCIOME)
    RIVI_TEXTO(IMPUTACRML, cIMPUTACRML)
    RIVI_TEXTO(IMPUTACRME, cIMPUTACRME)
    RIVI_TEXTO(CCOSTOSRML, cCCOSTOSRML)
    RIVI_TEXTO(CCOSTOSRME, cCCOSTOSRME)
    RIVI_TEXTO(ANEGOCIORML, cANEGOCIORML)
    RIVI_TEXTO(ANEGOCIORME, cANEGOCIORME)
    RIVI_TEXTO(TERCERMONEDA, cTERCERMONEDA)
    RIVI_TEXTO(CODOTRSIS, cCODOTRSIS)
    RIVI_TEXTO(CodPais, cCODPAIS)
    RIVI_TEXTO(RG3164, cRG3164)
    RIVI_TEXTO(CONDGAN, cCONDGAN)
    RIVI_TEXTO(VINCULADO, cVINCULADO)
    RIVI_TEXTO(IDTRIBUTARIA1, cIDTRIBUTARIA1)
    RIVI_TEXTO(FANTASIA, cFANTASIA)
    RIVI_TEXTO(SITUACIONTRIB, cSITUACIONTRIB)
    RIVI_TEXTO(ABSORBERIVA, cABSORBERIVA)
    RIVI_TEXTO(ABSORBERRENTA, cABSORBERRENTA)
    RIVI_TEXTO(RETIIBBCONF, cRETIIBBCONF)
    RIVI_TEXTO(PERSONA, cPERSONA)
    RIVI_TEXTO(EXTERIOR, cEXTERIOR)

    bool Leer(const QString& IDNumero = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // Reads the supplier whose code in another system is IDNumero (used as given).
    bool LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente = false);
    // The supplier's addresses of one kind, on one line separated by ";".
    QString LeerEmail(const QString& IDTipo);
    bool Existe(const QString& IDNumero = QString(), bool MensajeExistente = false);
    // Another supplier with the same tax number, written with or without dashes:
    // the object then holds its NUMERO and RAZONSOC.
    bool ExisteMismaCUIT(const QString& IDNumero, const QString& IDCUIT, const QString& IDCUITSinGuiones);
    // Deletes the dependent rows and the supplier, in order.
    bool Eliminar(const QString& IDNumero = QString());
    bool VerificarEliminacion(const QString& IDNumero = QString(), bool MensajeEliminacion = false);
    // Finds by gross-income number, tax number or code in another system.
    bool Buscar(const QString& IDNumero);
    // Finds by code in another system, else by own code.
    bool Buscar2(const QString& IDNumero);
    bool ActualizarFechaUltModificacion(const QString& IDNumero = QString());
    // Whether the supplier has partner rows.
    bool ComposicionSocietaria(const QString& IDNumero = QString());

    // Rows for the external system of some installations; the writers are
    // filled in by the library that holds them.
    bool KandrixGrabar(const QString& Opcion);
    bool KandrixEliminar(const QString& IDNumero);
    static std::function<bool(ClsProveedo&, const QString& Opcion)> KandrixGrabarHook;
    static std::function<bool(ClsProveedo&, const QString& IDNumero)> KandrixEliminarHook;
    // True when the connection's installation code feeds the external system.
    bool AlimentaSistemaExterno() const;

protected:
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloClausula() const override { return QStringLiteral("Proveedor"); }
};

namespace RutinasZebrio {

// Partner grid: one row per member (a QStringList of at least 7 columns):
// code, name, share, withholding code, its expiry, exclusion %, its expiry.
using GrillaIntegrantes = std::vector<QStringList>;

// Fills the grid with the supplier's members whose share is above 0, ordered
// by member code; grows the grid when it has too few rows.
bool CargaIntegrantesSociedad(const QString& Proveedor, GrillaIntegrantes& Grilla);
// Replaces the supplier's member rows by the grid's rows with a code and a
// share above 0.
bool GrabaIntegrantesSociedad(const QString& Proveedor, const GrillaIntegrantes& Grilla);

} // namespace RutinasZebrio
