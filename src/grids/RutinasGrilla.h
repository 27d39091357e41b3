#pragma once
// The grid routines that need no widget: opening a grid on its SQL parts and
// re-reading it in place, the filter-bar condition, the order and filter
// rewrites, per-user layouts and the general look, array-backed grids and
// grid keys, the look presets and column routines, the help lists of entry
// fields, and the enable rules of the grid pop-up menu.
#include "grids/Grilla.h"
#include "grids/RecordsetGrilla.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class clsConexion;

// The state a form keeps per grid.
struct ConsultaGrilla {
    RecordsetGrilla Recordset;
    QString Base, Condicion, Filtro, Orden;
    RecordsetGrilla Clon;
    bool ConClon = false;
    QString NombreGrilla;
};

namespace RutinasGrilla {

// ---- query and refresh ----
// The statement of the four parts, with the filter rewrite of the open
// (the filter variable may change).
QString ArmaSentencia(const QString& base, const QString& condicion, QString& filtro, const QString& orden);
// fatal: a statement that does not open ends the program (a form's first
// open); otherwise the "Abrir Recordset" box is shown and false returned,
// and the grid, its recordset and the caller's filter are kept.
bool AbreConsultaGrilla(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                        const QString& condicion, QString& filtro, const QString& orden,
                        RecordsetGrilla* clon = nullptr, bool fatal = true);
bool AbreConsultaGrillaAsincronica(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                                   const QString& condicion, QString& filtro, const QString& orden,
                                   RecordsetGrilla* clon = nullptr);
bool AbreConsultaGrilla(Grilla& grilla, ConsultaGrilla& c, clsConexion& con, bool fatal = true);
void RefrescaGrilla(RecordsetGrilla& rs, Grilla& grilla, clsConexion& con, const QString& base,
                    const QString& condicion, const QString& filtro, const QString& orden,
                    RecordsetGrilla* clon = nullptr);
QString AgregaCondicionLike(const Grilla& grilla);
void LimpiaOrdenFiltro(Grilla& grilla, QString& filtro);
void LimpiaSeleccion(Grilla& grilla, QString& texto);
// Focus back to the grid after a command (the view fills it).
extern std::function<void(Grilla&)> PonerFocoGrilla;

// ---- sort ----
// The sort key of a column: its field, qualified with the base table of the
// matching field when it has none.
QString ClaveColumna(const QString& campoDatos, const RecordsetGrilla& rs);
// The old order with its ORDER BY clause replaced by the new clause.
QString ReemplazaOrden(const QString& ordenAnterior, const QString& clausula);
// Applies a new order: in memory for a client-side set, else by reopening.
// False when a reopen was refused (the old order is restored).
bool AplicaOrden(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                 const QString& condicion, QString& filtro, QString& orden, const QString& nuevoOrden,
                 RecordsetGrilla* clon);
bool OrdenaPorColumna(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                      const QString& condicion, QString& filtro, QString& orden, RecordsetGrilla* clon);
void PoneFlechaOrden(Grilla& grilla, int columna, bool descendente);

// ---- filters ----
// The SQL condition of one filter-bar text for a field kind (the key already
// qualified), or an empty text when the text is blank. A date that is no
// date gives false with "Fecha inválida".
bool CondicionFiltro(const QString& clave, const QString& texto, int tipoCampo, int ubicacionCursor,
                     QString& condicion, QString* error = nullptr);
// The filter parts of every column: the SQL part (beginning " WHERE " or
// " AND ") and the recordset filter text.
bool ArmaFiltros(const Grilla& grilla, const RecordsetGrilla& rs, const QString& condicionGrilla,
                 QString& filtroSql, QString& filtroRecordset, QString* error = nullptr);
void FiltrarGrilla(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                   const QString& condicion, QString& filtro, const QString& orden, const QString& modo,
                   RecordsetGrilla* clon);

// ---- layouts ----
struct TipoConfiguracionGrillas {
    qint64 HeadBackColor = 16754856, BackColor = 0xFFFF9F, EvenRowBackColor = 0xFFFF04,
           FilterBackColor = 0xC0FFC0, FooterBackColor = 16754856, SelectedBackColor = 0xFF0000,
           ColorResaltado = 0xC08000, DeadAreaBackColor = 12632256;
    LetraGrilla HeadFont, FilterBarFont, Font, FooterFont;
    int Appearance = 0;
    bool AlternatingRowStyle = true;
    int ColDividerStyle = 2, RowDividerStyle = 2;
};
extern TipoConfiguracionGrillas ConfiguracionGrillas;

QString ClaveGrilla(const QString& nombreGrilla);
QString SeccionGeneral();
void GuardaConfiguracion(Grilla& grilla, const QString& nombreGrilla, bool mostrarMensaje);
bool AplicaConfiguracion(Grilla& grilla, const QString& nombreGrilla);
void RestableceConfiguracion(Grilla& grilla, const QString& nombreGrilla, bool mostrarMensaje);
void BorraConfiguracion(const QString& nombreGrilla);
void GuardaConfiguracionGeneral(const Grilla& grilla);
void AplicaConfiguracionGeneral();
void BorraConfiguracionGeneral();
void IniciaGrilla(Grilla& grilla);
// A width in twips as the layout stores it ("0000", at most 9999).
QString AnchoLayout(double twips);

// ---- array-backed grids and keys ----
struct BufferFilas {
    int RowCount = 0;        // rows asked for
    int ColumnCount = 0;
    std::vector<QString> Marcas;
    std::vector<std::vector<QString>> Valores;
    int FilasDevueltas = 0;
};
void LeerDatosArreglo(const TablaTexto& arreglo, BufferFilas& buffer, const QVariant& inicio, bool anteriores);
bool GrabaDatosArreglo(TablaTexto& arreglo, const QVariant& marca, int columna, const QVariant& valor);
int FilaDeMarcador(int ultimaFila, const QVariant& marca, bool permitirNuevas);
QString MarcaArreglo(int fila);
void FiltraTeclaGrilla(int tecla, const TablaTexto& arreglo, Grilla& grilla);
int FiltraTeclaNumerica(int tecla);
// siguienteControl: moves the focus to the form's next control.
void AvanzaColumnaEnter(Grilla& grilla, int& tecla, const std::function<void()>& siguienteControl);
void ControlaEnterColumna(const Grilla& grilla, bool& ultimaColumna, int& tecla);

// ---- looks and column routines ----
void FormatoGrillaConsulta(Grilla& grilla);
void FormatoGrillaEdicion(Grilla& grilla);
void AgregaColumna(Grilla& grilla, const QString& caption, const QString& campo);
// Widths to the contents (the view measures when present; else by characters).
void AjustaColumnas(Grilla& grilla);
extern std::function<void(Grilla&, int)> AutoAjustaColumna;
void MarcaColumnas(Grilla& grilla);
void IniciaGrillaArreglo(Grilla& grilla, const QString& prefijo);
// The same routine under the name the lookups call it by.
inline void QuitaColumnas(Grilla& grilla, const QString& prefijo) { IniciaGrillaArreglo(grilla, prefijo); }
bool IniciaColumnaArreglo(const Grilla& grilla, const QString& campo);
void LeerCamposAuxiliares(const QString& tipo, Grilla& grilla);
void MarcaEstiloColumna(Grilla& grilla, bool& estado, qint64 frente, qint64 fondo, const QString& campo,
                        bool mantenerEstado, const QString& patron);

// ---- help lists of entry fields ----
// The statement parts of a help list; false when the text asks for none or
// the kind is not offered.
bool PartesListaAyuda(const QString& tipo, const QString& texto, const QString& tipoComprobante, QString& base,
                      QString& condicion, QString& orden);
bool ArmoSQLListaAyuda(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& tipo,
                       QString& textoCaja, const QString& tipoComprobante, double alturaFormulario,
                       double izquierda, double arriba);

// ---- hide, show, cell copy ----
void OcultaColumnas(Grilla& grilla, const QString& comando);

// ---- the pop-up menu ----
struct EstadoMenuGrilla {
    int DataMode = 0;
    bool BloqueColumnas = false;       // first selected column not -1
    bool FilterBar = false;
    bool BaseVacia = false;
    int Splits = 1;
    bool NombreVacio = false;
    bool RecordsetLegible = true;
    bool RecordsetAlFinal = false;
    int FilasSeleccionadas = 0;
    int ColumnaActual = -1;
    bool ConexionAbierta = true;
    QString PermisoExportar;
};
// Enabled flags of items 1..17 (index 0 unused).
std::array<bool, 18> HabilitacionMenu(const EstadoMenuGrilla& e);
EstadoMenuGrilla EstadoMenu(const Grilla& grilla, const RecordsetGrilla& rs, const QString& base,
                            const QString& nombreGrilla);

// ---- exports of a grid's rows ----
// Column set of clipboard and file exports: the visible columns shown from
// the first to the last selected display position when a block is
// selected; else every visible column in collection order.
std::vector<int> ColumnasExportacion(const Grilla& grilla);
// The clipboard text: lines of tab-separated cells, each ended by CR LF.
QString TextoPortapapeles(const Grilla& grilla, bool titulos);

} // namespace RutinasGrilla
