#pragma once
// Captions of forms in another language: the texts of a form are captured
// into IDIOMAG (Ctrl+I) and loaded back onto it; menus are translated
// through a table in memory. Nothing acts while IdiomaActual is blank.
// The key handler's capture hook (RutinasGenerales::GrabaIdioma) calls
// Idiomas::GrabaIdioma with the form's own name.
#include <QString>
#include <array>
#include <vector>

class QWidget;

namespace RutinasGenerales::Idiomas {

// Rows of source caption and translated caption; nothing fills it here.
extern std::vector<std::array<QString, 2>> TraduccionesMenu;

// An empty name stands for the form's own (object) name.
void GrabaIdioma(QWidget* formulario, const QString& nombre = QString());
void CargaIdioma(QWidget* formulario, const QString& nombre = QString());
void TraduceMenu(QWidget* ventana);
QString TraduceTexto(const QString& leyenda);
// Writes CodigoAplicacion + IdiomaActual + ".txt" with "caption=" per menu item.
void ExportaMenuIdioma(QWidget* ventana);

} // namespace RutinasGenerales::Idiomas
