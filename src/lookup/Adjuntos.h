#pragma once
// The widget-free side of a record's attachments: the keys, the files of a
// folder that belong to them, the new documents offered, the customer or
// supplier a key belongs to and its mail addresses, and the new name of a
// copied file.
#include <QString>
#include <QStringList>

namespace Adjuntos {

// The key list split at ";" (blank keys kept out).
QStringList Claves(const QString& lista);
// A key that would reach outside the folder or match more than its prefix
// (a path separator, "..", a wildcard) is refused.
bool ClaveValida(const QString& clave);
// The Argentine second form of a voucher key ("-"-separated pieces of
// LongitudSucursal + 8 characters lose their first character, of
// LongitudSucursal + 10 their third); empty when no piece changes.
QString SegundaForma(const QString& clave, int longitudSucursal);

struct ResultadoCarpeta {
    QStringList archivos;      // names, sorted
    QString extensiones;       // upper-cased extensions found, joined
};
// One scan of the folder: every file whose name begins with a key (or, for
// an Argentine company, with its second form).
ResultadoCarpeta ArchivosDeClaves(const QString& carpeta, const QStringList& claves, bool argentina,
                                  int longitudSucursal);
// The upper-cased extension of a name from its last "." (dot included).
QString Extension(const QString& nombre);
// The kinds of new document offered for the extensions found.
QStringList DocumentosNuevos(const QString& extensiones);

// The customer ("C") or supplier ("P") a key belongs to, with its number;
// false when the key names neither.
bool CuentaDeClave(const QString& clave, QString& tipo, QString& numero);
// The label of an address kind ("Ordenes de Compra=", ...).
QString EtiquetaTipoMail(const QString& tipo, const QString& pais);
// The items of the address list of a customer or supplier.
QStringList CargoCuentas(const QString& tipo, const QString& numero, const QString& pais);
// The recipients of the chosen address items, ";"-joined.
QString Destinatarios(const QStringList& items);

// The name a copied file takes: the key and the chosen file's extension.
QString NombreCopia(const QString& clave, const QString& archivoElegido);

// The programs that create new documents and open text files: settings of
// "Varios", defaulting to the desktop's applications.
QString ProgramaNuevoDocumento(const QString& entrada);
QString EditorTexto();

} // namespace Adjuntos
