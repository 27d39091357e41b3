/*
 * Keeps one voucher as plain public fields beside fixed-size indexed arrays, so a caller fills it,
 * other code reads it, and results come back into the same object. An array entry belongs to the
 * entries with the same index in its sister arrays; that shared index is what makes an item, a VAT
 * line or a payment. Values that need work on the way in are private and go through a setter or an
 * operation, the rest are assigned directly. Limpiar must run before a record is reused, because
 * storing one item leaves the other slots as they were.
 */
#pragma once
// The in-memory record of one voucher on its way to a tax authority: header,
// parties, amounts, items, VAT lines, tributes, payments, retentions and the
// results the issuer writes back. A plain value holder: it never touches the
// database. Free texts that go into the authorities' XML are escaped once,
// by their setters.
#include <QString>
#include <functional>
#include <vector>

// An indexed property with fixed bounds 0..Tope. An index outside them is
// refused: Fijar returns false and stores nothing, Leer gives the default
// and sets ok to false.
template <typename T, int Tope>
class Indexado {
public:
    // Tope is the last valid index, so there is one slot more than Tope. The slots are
    // value-initialised: numbers start at 0 and texts empty.
    Indexado() : v_(Tope + 1) {}
    explicit Indexado(const T& inicial) : v_(Tope + 1, inicial) {}
    // Gives the highest index, not the number of slots: with Tope 20 there are 21, and a full loop
    // runs while i <= Cota().
    static constexpr int Cota() { return Tope; }
    // Returns a copy, so changing the result does not change the record; writing goes through
    // Fijar.
    T operator()(int i, bool* ok = nullptr) const
    {
        // The test runs on the signed index before the size_t cast, which would turn -1 into a
        // huge position.
        const bool dentro = i >= 0 && i <= Tope;
        if (ok) *ok = dentro;
        return dentro ? v_[size_t(i)] : T{};
    }
    // Callers that ignore the result lose the value without notice when the index is outside the
    // bounds.
    bool Fijar(int i, const T& valor)
    {
        if (i < 0 || i > Tope) return false;
        v_[size_t(i)] = valor;
        return true;
    }

protected:
    std::vector<T> v_;
};

// Texts stored XML-escaped by their setter.
template <int Tope>
class IndexadoEscapado : public Indexado<QString, Tope> {
public:
    // Hides the base Fijar and does not override it, as neither is virtual. A call through a
    // reference to Indexado<QString, Tope> would therefore store the text unescaped.
    bool Fijar(int i, const QString& valor);
};

// Copying a record copies its vectors, 1501 slots for an item array, so pass it by reference. The
// initialisers below define what a cleared record is, since Limpiar assigns a new one. A number or
// bool added here needs an initialiser of its own, or a local record starts with an indeterminate
// value.
class ClsCtacliWSFE {
public:
    ClsCtacliWSFE() = default;
    // Every field back to its default; a cleared record equals a new one.
    void Limpiar() { *this = ClsCtacliWSFE(); }

    // The presentation row's 100-character text of a code (the code
    // tables' validator, without message), or empty when there is none;
    // filled at start-up.
    static std::function<QString(const QString& codigo)> TextoPresentacion;

    // Static, so that IndexadoEscapado can call it without a record at hand.
    static QString CorregirCaracteres(const QString& texto);
    static QString CondicionIVA(double alicuota);

    // ---- voucher header ----
    QString Cliente;
    // Several header fields start with a code instead of an empty text. Testing them with isEmpty
    // does not tell whether a caller has filled them in.
    QString CLTEPROV = QStringLiteral("C");
    QString ACCION = QStringLiteral("CAE Solicitar");
    QString FISCAL = QStringLiteral("E");
    QString CODIGO;
    QString LETRA = QStringLiteral("A");
    QString LETRAAPLICADO = QStringLiteral("A");
    QString NROREAL;
    QString HASTAFAC;
    QString NROINTERNO;
    // A cleared record holds 0 here, so 0 cannot be told apart from a value that was not set.
    double FecEmision = 0;
    double FECVENC = 0;
    double FECHAFIRMA = 0;

    // ---- amounts ----
    double TOTALML = 0, GRAVT1ML = 0, SUBTOTALML = 0, NOGRAVT1ML = 0, EXENTOML = 0, IVASUSPENSOML = 0, IVAT1ML = 0,
           IVANOIT1ML = 0, PERCIVAML = 0, BASEPERCIVAML = 0, IMPINTML = 0, BASEIMPINTML = 0, PERCIBML = 0, BONIFPORC = 0,
           TRIBUTOML = 0, Cotizacion = 0;

    // ---- receiver identity and tax condition ----
    QString PERSONA = QStringLiteral("J");
    QString EXTERIOR = QStringLiteral("N");
    QString CUIT;
    QString ESTADOCUIT;
    QString ESTADOCUITDESC;
    QString NROREALCLI;
    double VALIDEZCI = 0;
    QString ErrorCI;
    QString IMPUESTO = QStringLiteral("RI");
    QString IMPUESTOAFIP = QStringLiteral("01");
    QString LETRAIVA = QStringLiteral("A");
    QString CODIGOCUIT = QStringLiteral("80");

    // ---- reasons, authorisation and codes ----
    QString MOTIVOTRAS = QStringLiteral("01");
    QString MOTEMISION;
    QString MOTEMISIONDESC;
    QString Cai;
    double INICAI = 0;
    double VTOCAI = 0;
    QString CODIGOSEGURIDAD;
    QString CodigoAFIP;
    QString CodigoAplicadoAFIP;
    QString CodigoRemitoAFIP;
    QString PERIODICIDAD;
    double PeriodoDesde = 0;
    double PeriodoHasta = 0;
    QString MOTIVO = QStringLiteral("00");
    // Starts at "R", so a record that has had no answer written to it already carries a result
    // value.
    QString RESULTADO = QStringLiteral("R");
    QString REPROCESO = QStringLiteral("N");
    QString TRANSPORTE;
    Indexado<QString, 20> TRANSPORTEDatos;

    // ---- export and foreign trade ----
    QString IDTRIBUTARIA1;
    QString IDTRIBUTARIA2;
    QString INCOTERMS = QStringLiteral("FOB");
    QString MONEDAEXPORTACION = QStringLiteral("DOL");
    // Independent of MONEDAEXPORTACION: assigning one leaves the other at its default, so a change
    // of currency has to set both.
    QString MONEDAISO = QStringLiteral("USD");
    QString IDIOMACOMP = QStringLiteral("E");
    QString TIPOEXPORTACION = QStringLiteral("1");
    QString VIAEXPORTACION = QStringLiteral("1");
    // The wording that goes with VIAEXPORTACION "1". Both are plain fields, so a new code needs
    // its new text assigned too.
    QString VIAEXPORTACIONDESC = QStringLiteral("Terrestre");
    QString Despacho;
    QString PAISDESTINO;
    QString FleteraoExportador;
    QString AgenteTransporte;
    QString PagoCliente;
    QString Manifiesto;
    QString Barcaza;
    QString ConceptoDescripcion;

    // ---- escaped texts (setters escape) ----
    QString COMENTARIO() const { return comentario_; }
    // Expects raw text. Passing back what COMENTARIO() returned would send it through
    // CorregirCaracteres a second time; the same holds for the other setters of this group.
    void SetCOMENTARIO(const QString& v) { comentario_ = CorregirCaracteres(v); }
    QString CONDVENTA() const { return condventa_; }
    void SetCONDVENTA(const QString& v) { condventa_ = CorregirCaracteres(v); }
    QString RAZONSOCIAL() const { return razonSocial_; }
    QString RAZONSOCIALREAL() const { return razonSocialReal_; }
    void SetRAZONSOCIAL(const QString& v)
    {
        // The untouched text is kept beside the corrected one, for uses outside the XML. Setting
        // both here keeps the pair in step, and there is no other public way to change either.
        razonSocialReal_ = v;
        razonSocial_ = CorregirCaracteres(v);
    }
    QString NOMBREFANTASIA() const { return nombreFantasia_; }
    QString NOMBREFANTASIAREAL() const { return nombreFantasiaReal_; }
    void SetNOMBREFANTASIA(const QString& v)
    {
        // Same pair as in SetRAZONSOCIAL: raw text for RAZONSOCIALREAL's counterpart, corrected
        // text for the XML.
        nombreFantasiaReal_ = v;
        nombreFantasia_ = CorregirCaracteres(v);
    }
    QString DOMICILIO() const { return domicilio_; }
    void SetDOMICILIO(const QString& v) { domicilio_ = CorregirCaracteres(v); }
    QString LOCALIDAD() const { return localidad_; }
    void SetLOCALIDAD(const QString& v) { localidad_ = CorregirCaracteres(v); }
    QString DOMENT() const { return doment_; }
    void SetDOMENT(const QString& v) { doment_ = CorregirCaracteres(v); }
    QString LOCENT() const { return locent_; }
    void SetLOCENT(const QString& v) { locent_ = CorregirCaracteres(v); }
    QString DOMSAL() const { return domsal_; }
    void SetDOMSAL(const QString& v) { domsal_ = CorregirCaracteres(v); }
    QString LOCSAL() const { return locsal_; }
    void SetLOCSAL(const QString& v) { locsal_ = CorregirCaracteres(v); }

    // The concept: a supplier voucher stores "SE" as "11" and anything else as "10".
    QString Concepto() const { return concepto_; }
    void SetConcepto(const QString& v);

    // ---- receiver addresses ----
    QString CODPOSTAL;
    QString PROVINCIA;
    QString CodPais = QStringLiteral("200");
    QString TELEFONO;
    QString CPOENT;
    QString PROVENT;
    QString PAISENT = QStringLiteral("200");
    QString DistanciaENT;
    QString GLNENT;
    QString EMAIL;
    QString CPOSAL;
    QString PROVSAL;
    QString SUCURSALEMISION;

    // ---- associated voucher and references ----
    QString APLICADO;
    QString CODAPLICADO;
    double EMISAPLICADO = 0;
    QString RAZONAPLICADO;
    QString FiscalAplicado = QStringLiteral("E");
    QString CAIAPLICADO;
    QString CDCAPLICADO;
    QString CDC;
    bool CalcularSEDECO = false;
    QString MOTIVOEVENTO;
    QString ValorQR;
    QString EstadoFisco;
    QString IdentCompra;
    QString Pedido;
    QString Remito;
    double REMITOEMISION = 0;
    QString REMITOLETRA;
    QString REMITOFISCAL = QStringLiteral("E");
    QString REMITOCAI;
    QString REMITOCDC;
    QString REFERENCIA;
    Indexado<QString, 100> REMITOS;
    // Runs parallel to REMITOS: entry i here belongs to entry i there, and storing one does not
    // touch the other.
    Indexado<QString, 100> REMITOSCODIGOAFIP;

    // ---- items 0..1500 ----
    static constexpr int ITCount = 1500;
    // Corrects its text when stored, as do the other IndexadoEscapado arrays. The plain
    // Indexado<QString> item arrays keep what they are given, so their callers must supply text
    // that already suits its use.
    IndexadoEscapado<1500> ITCODIGO;
    Indexado<QString, 1500> ITNCMERCOSUR, ITDESPACHO, ITPARTIDA, ITSERIE;
    Indexado<double, 1500> ITPARTIDAVTO;
    IndexadoEscapado<1500> ITCODIGOMTX, ITDESCRIPCION, ITDESCRIPCIONEXT;
    QString ITPRESENTACION(int i) const { return itPresentacion_(i); }
    // Stores the code and fills the fiscal codes, unit and units per box
    // from the presentation row.
    bool SetITPRESENTACION(int i, const QString& codigo);
    Indexado<QString, 1500> ITPRESENTACIONFISCO, ITPRESENTACIONFISCOEX, ITUNIDADMEDIDA;
    // Has no public setter, because the value comes from the presentation row and must match the
    // code stored for the same item.
    qint16 ITUNIDADESPORCAJA(int i) const { return itUnidadesPorCaja_(i); }
    Indexado<double, 1500> ITPRECIO, ITCANTIDAD, ITBULTOS, ITPIEZAS, ITCANTIDADMTX, ITIMPBRUTO, ITIMPORTE, ITNOGRAVADO,
        ITBONIFICACION, ITBONITE, ITDESCUENTO, ITBOAITE, ITPORCGRAV, ITGRAVADO, ITIVA;
    // The ok flag of the array is not passed on, so an index outside 0..1500 reads as a rate of 0.
    double ITIVAAlic(int i) const { return itIvaAlic_(i); }
    // Stores the rate and sets ITIVAId of the item.
    bool SetITIVAAlic(int i, double alicuota);
    // The 1501 slots start at "3", but an index outside them still gives an empty text: on a new
    // record ITIVAId(1500) is "3" and ITIVAId(1501) is "".
    Indexado<QString, 1500> ITIVAId{QStringLiteral("3")};
    Indexado<QString, 1500> ITINDICADOR, ITLETRAIVA;
    // Two indexes address one flat vector, itAuxiliares_, which has no bounds check of its own as
    // Indexado has.
    QString ITAUXILIARES(int item, int campo) const;
    bool SetITAUXILIARES(int item, int campo, const QString& valor);

    // ---- VAT lines 0..50 ----
    static constexpr int IVACount = 50;
    Indexado<QString, 50> IVAId{QStringLiteral("3")};
    Indexado<QString, 50> IVATASA;
    double IVAAlic(int i) const { return ivaAlic_(i); }
    // The rate can be changed from outside only through here, while IVAId and the amounts of the
    // line can be assigned freely.
    bool SetIVAAlic(int i, double alicuota);
    Indexado<double, 50> IVABaseImp, IVAImporte, IVABaseNOGrav, IVABaseExen;

    // ---- tributes 0..50 ----
    Indexado<QString, 50> TributoId, TributoDesc;
    Indexado<double, 50> TributoBaseImp, TributoAlic, TributoImporte;

    // ---- messages, folder and state ----
    QString XMLEnviado;
    QString XMLRecibido;
    QString XMLDescompuesto;
    // Read-only for callers; the text behind it is private and changes only inside the class or
    // with Limpiar.
    QString XMLGuardado() const { return xmlGuardado_; }
    QString DirectorioImagen;
    // Starts true, and is true again after Limpiar, so code that needs false must set it for each
    // record.
    bool RegistradoEnAFIP = true;
    QString ESANULACION = QStringLiteral("N");
    QString OpcionFCE = QStringLiteral("ADC");
    qint32 ErrorNumero = 0;
    QString ErrorDescripcion;
    qint16 DecimalesMonOrig = 2, DecimalesMonLocal = 2, DecimalesMonOrigP = 2, DecimalesMonLocalP = 2;

    // ---- global discounts by billing indicator 0..20 ----
    Indexado<double, 20> PIEBONIFICACION;
    Indexado<QString, 20> PIEindfact;

    // ---- payment methods 0..20 ----
    Indexado<QString, 20> MedioPagoTipo, MedioPagoCodigo, MedioPagoDescripcion, MedioPagoMoneda, MedioPagoNroCheque,
        MedioPagoNroTarjeta;
    Indexado<double, 20> MedioPagoValor;

    // ---- retentions ----
    static constexpr int RetCodCount = 300;
    static constexpr int RetCodTCount = 50;
    Indexado<QString, 300> RetCod;
    Indexado<double, 300> RetSujeto, RetRetencion;
    // Its bound is 50 against 300 for RetCod, so an index that is valid there can be refused here.
    Indexado<QString, 50> RetCodT;
    // Readable but not assignable from outside, unlike RetCodT beside it; changes are left to the
    // class's own operations.
    double RetRetencionT(int i) const { return retRetencionT_(i); }
    double RetTotalRetencion = 0;
    double RetTotalCreditoFiscal() const { return retTotalCreditoFiscal_; }
    QString TipoRetencion;
    // The bound of 200 has no named constant as the other retention arrays have; loops can take it
    // from Cota().
    Indexado<QString, 200> RetAPLICADO, RetCODAPLICADO, RetFISCALAPLICADO, RetLETRAAPLICADO;
    Indexado<double, 200> RetEMISAPLICADO;

    // ---- operations ----
    qint16 IndiceTasa(const QString& tasa) const;
    // A qint16 is wide enough: the item arrays have 1501 slots, far below 32767.
    qint16 CantidadItems() const;
    qint16 MedioPagoCantidadItems() const;
    qint16 CantidadRetencionComprobantes() const;
    void AcumularBonificacion(int item, const QString& indicador);
    void AsignarRetencion(const QString& codigo, double sujeto, double retencion);
    void AsignarRetencionComprobantes(const QString& codigo, const QString& numero, const QString& letra, double emision,
                                      const QString& fiscal);
    void AjustarUruguay();

    // ---- files (in DirectorioImagen) ----
    // The base name of the voucher's files for a table kind.
    QString NombreArchivo(const QString& tipoTabla, const QString& letraRemito) const;
    bool GuardarXML(const QString& xml, const QString& tipoTabla, const QString& letraRemito);
    // Takes its own folder and file name in place of the tipoTabla and letraRemito pair from which
    // the other savers' names are built.
    bool GuardarXMLCDC(const QString& xml, const QString& carpeta, const QString& archivo);
    bool GuardarPDF(const QString& origen, const QString& tipoTabla, const QString& letraRemito);
    bool GuardarQR(const QByteArray& imagen, const QString& tipoTabla, const QString& letraRemito);
    bool GuardarQRImagen(const QString& texto, const QString& tipoTabla, const QString& letraRemito);

private:
    QString comentario_, condventa_, razonSocial_, razonSocialReal_, nombreFantasia_, nombreFantasiaReal_, domicilio_,
        localidad_, doment_, locent_, domsal_, locsal_, concepto_, xmlGuardado_;
    Indexado<QString, 1500> itPresentacion_;
    Indexado<qint16, 1500> itUnidadesPorCaja_;
    Indexado<double, 1500> itIvaAlic_;
    // Room for 5 fields of each of the items 0..1500, 7505 texts in all. Raising the item bound
    // means changing 1501 here as well, since the size is not derived from ITCount.
    std::vector<QString> itAuxiliares_ = std::vector<QString>(1501 * 5);
    Indexado<double, 50> ivaAlic_;
    Indexado<double, 50> retRetencionT_;
    double retTotalCreditoFiscal_ = 0;
};

// Defined after ClsCtacliWSFE because the call inside does not depend on Tope: the compiler checks
// it where the template is written and needs the complete class by then.
template <int Tope>
bool IndexadoEscapado<Tope>::Fijar(int i, const QString& valor)
{
    // The base must be named explicitly; a bare Fijar would call this same function without end.
    // The result is the base's, so a refused index still gives false.
    return Indexado<QString, Tope>::Fijar(i, ClsCtacliWSFE::CorregirCaracteres(valor));
}
