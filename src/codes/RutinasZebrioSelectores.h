#pragma once
// Pickers and readers that join parameter rows with other tables: a user's
// sectors and departments, an article's buyers, purchase currencies with
// their rate, the values and the form set-up of user-defined extra fields,
// and the numbers attached to a string of codes.
#include <QString>
#include <QVector>
#include <array>

class QWidget;
class Recordset;

namespace RutinasZebrio {

void CargaComboSectoresUsuario(QWidget* combo, const QString& usuario, const QString& departamento);
void CargaComboDepartamentosUsuario(QWidget* combo, const QString& usuario);
// The article's own buyers and the buyers offered for every article.
void CargaComboCompradores(QWidget* combo, const QString& articulo);
// "name  (rate - rate x amount);code"; choice 2 takes the second rate.
void CargaComboMonedasCotizacion(QWidget* combo, const QString& fecha, double importe, qint16 eleccion);
// values(0..3) = the record's AUXILIAR1..4, dates written dd/mm/yyyy.
void LeeCamposAdicionales(const QString& prefijo, const Recordset& registro, QVector<QString>& valores);
// values(n) = the number of the n-th two-character code of the string.
void LeeValoresPorCodigo(const QString& prefijo, const QString& codigos, QVector<qint16>& valores);

// The four slots of each control kind of an entity form.
using Ranuras = std::array<QWidget*, 4>;
// Shows and sets up the slots of the entity's extra fields; never hides.
// kinds(i) is the kind letter of slot i; lastIndex -1 when none is valid.
void ConfiguraCamposAdicionales(const QString& entidad, const Ranuras& etiquetas, const Ranuras& fechas,
                                const Ranuras& textos, const Ranuras& numeros, const Ranuras& combos,
                                QVector<QString>& tipos, qint16& ultimo);

} // namespace RutinasZebrio
