// The decoys the answer tables add: each lands where it was asked, outside
// our node, and the answer stays well-formed.
#include "Senuelos.h"

#include "einvoice/Identidad.h"

#include <gtest/gtest.h>

namespace {

const QString Aprobada = QStringLiteral(
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<FECAESolicitarResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECAESolicitarResult>"
    "<FeCabResp><Cuit>20111111112</Cuit><PtoVta>2</PtoVta><CbteTipo>1</CbteTipo><Resultado>A</Resultado></FeCabResp>"
    "<FeDetResp><FECAEDetResponse><DocNro>20222222223</DocNro><CbteDesde>7</CbteDesde><CbteHasta>7</CbteHasta>"
    "<Resultado>A</Resultado><CAE>71234567890123</CAE></FECAEDetResponse></FeDetResp>"
    "</FECAESolicitarResult></FECAESolicitarResponse></soap:Body></soap:Envelope>");

} // namespace

TEST(Senuelos, EachDecoyLandsOutsideOurNodeAndTheGateStillTakesOurs)
{
    Senuelos::Pedido p;
    p.respuesta = Aprobada;
    p.hojas = {QStringLiteral("Resultado"), QStringLiteral("CAE")};
    p.agregados = {QStringLiteral("<Errors><Err><Code>10016</Code><Msg>x</Msg></Err></Errors>")};
    p.nodo = QStringLiteral("FECAESolicitarResult");
    p.entrada = QStringLiteral("FECAEDetResponse");
    p.clave = QStringLiteral("CbteDesde");
    const QList<Senuelos::Variante> v = Senuelos::Variantes(p);
    // three items in each of the three places outside the entries, and in
    // another entry the two leaves and the list nested in it
    EXPECT_EQ(v.size(), 12);
    const QStringList enviado{QStringLiteral("20111111112"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("7"),
                              QStringLiteral("7"), QStringLiteral("20222222223"), QString()};
    for (const Senuelos::Variante& x : v + QList<Senuelos::Variante>{{Senuelos::Lugar::Cabecera, {}, QStringLiteral("todos"), Senuelos::Todos(p)}}) {
        SCOPED_TRACE(x.nombre.toStdString());
        DocumentoXml::Documento d;
        ASSERT_TRUE(d.Cargar(x.texto)) << x.texto.toStdString();
        const Identidad::Paso paso = Identidad::Revisar(Identidad::Op::FEv1Autorizar, d, enviado);
        ASSERT_TRUE(paso.Abierto()) << Identidad::Motivo(paso.veredicto).toStdString();
        ASSERT_EQ(paso.nodos.size(), 1);
        EXPECT_EQ(paso.nodos[0].Ruta(QStringLiteral("CAE")).Texto(), QStringLiteral("71234567890123"));
        EXPECT_EQ(paso.nodos[0].Ruta(QStringLiteral("Resultado")).Texto(), QStringLiteral("A"));
        EXPECT_FALSE(paso.nodos[0].Ruta(QStringLiteral("Errors")).Existe());
        // the decoy is in the answer, with another value
        EXPECT_GT(x.texto.size(), Aprobada.size());
    }
    EXPECT_EQ(Senuelos::Otro(QStringLiteral("A")), QStringLiteral("R"));
    EXPECT_EQ(Senuelos::Otro(QStringLiteral("71234567890123")), QStringLiteral("71234567890124"));
    EXPECT_EQ(Senuelos::Otro(QStringLiteral("19")), QStringLiteral("10"));
}

// An answer without an envelope (a file's answer) has no header and no
// sibling: only the decoys beside our node and in another entry.
TEST(Senuelos, AnAnswerWithoutEnvelopeGetsTheDecoysItCanHold)
{
    Senuelos::Pedido p;
    p.respuesta = QStringLiteral("<TBCOMPROBANTE><validacionesRemitos><remito><numeroUnico>1</numeroUnico>"
                                 "<procesado>SI</procesado></remito></validacionesRemitos></TBCOMPROBANTE>");
    p.hojas = {QStringLiteral("procesado")};
    p.nodo = QStringLiteral("remito");
    p.entrada = QStringLiteral("remito");
    p.clave = QStringLiteral("numeroUnico");
    const QList<Senuelos::Variante> v = Senuelos::Variantes(p);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].texto, QStringLiteral("<TBCOMPROBANTE><validacionesRemitos><remito><numeroUnico>1</numeroUnico>"
                                         "<procesado>SI</procesado></remito><Senuelo><validacionesRemitos><remito>"
                                         "<procesado>NO</procesado></remito></validacionesRemitos></Senuelo>"
                                         "</validacionesRemitos></TBCOMPROBANTE>"));
    EXPECT_EQ(v[1].texto, QStringLiteral("<TBCOMPROBANTE><validacionesRemitos><remito><numeroUnico>2</numeroUnico>"
                                         "<procesado>NO</procesado></remito><remito><numeroUnico>1</numeroUnico>"
                                         "<procesado>SI</procesado></remito></validacionesRemitos></TBCOMPROBANTE>"));
}
