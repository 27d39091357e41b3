#pragma once
// E-invoice dispatch of a customer voucher (one transfer record, one issuer
// chosen by country, letter and settings) and the exchange-difference notes
// of customers and suppliers that use it.
#include "codes/Tabla.h"

#include <QString>
#include <functional>

class ClsCtaclicomp;
class ClsClientes;
class ClsCtacli;
class ClsCtapro;
class ClsCtacliWSFE;

namespace RutinasPelvor {

// One issuer: takes the filled record, writes its results into it, and
// answers whether the voucher was authorised (it shows its own messages).
using Emisor = std::function<bool(ClsCtacliWSFE& registro)>;

// The six issuers, built by libraries that come later; the program fills
// the table at start-up, tests put fakes in. An empty slot fails the
// dispatch with a message.
struct TablaEmisores {
    Emisor SolicitarCFE;          // Uruguay: DGIWS::SolicitarCFE
    Emisor EnviarDE;              // Paraguay: SETWS::EnviarDE
    Emisor SolicitarCAEWSFEX;     // letters "E" and "Z": AFIPWS::SolicitarCAEWSFEX
    Emisor SolicitarCAEWSMTXCA;   // resolution "2904": AFIPWS::SolicitarCAEWSMTXCA
    Emisor SolicitarCAEWSFEv1;    // version "1": AFIPWS::SolicitarCAEWSFEv1
    Emisor SolicitarCAEWSFE;      // otherwise: AFIPWS::SolicitarCAEWSFE
};
TablaEmisores& Emisores();

// Which slot a voucher goes to, in the order the choice is tested; the name
// is the slot's.
QString EmisorElegido(const QString& pais, const QString& letra);

// Fills a transfer record from the voucher and hands it to one issuer; on
// success copies the authorisation back into the voucher. Grids are rate
// grids (row, column) and the perception grid of the voucher.
bool ArmaWSFEDiferenciaCambio(ClsCtaclicomp& comprobante, ClsClientes& cliente, const TablaTexto& grillaML,
                              const TablaTexto& grillaME, const TablaTexto& grillaPercepciones,
                              ClsCtaclicomp& aplicado, const QString& puntoEmision, const QString& tipoComprobante);

// Exchange-difference note of one account row. respuesta: the batch's answer
// memory (0 not asked, 1 go on, 2 a note was just made, 6 Yes, 7 No); signo
// out "D"/"H"; r and s the new rate pair; totals out. True also when nothing
// had to be done; False when a note was not saved (the caller rolls back).
bool GeneraDiferenciaCambio(qint16& respuesta, const QString& tipoParte, ClsCtacli& fila, double fechaNota,
                            QString& signo, double r, double s, double& totalML, double& totalME);
bool GeneraDiferenciaCambio(qint16& respuesta, const QString& tipoParte, ClsCtapro& fila, double fechaNota,
                            QString& signo, double r, double s, double& totalML, double& totalME);

} // namespace RutinasPelvor
