/*
 * Builds three pop-up menus once and turns a chosen item into a short text code in the shared
 * ComandoMenuGrilla. The items are made through Item, which ties the code to the action. Nothing
 * here clears that code, so a menu closed without a choice leaves the earlier one there. Codes
 * repeat between menus ("E" is in all three), so a code means something only together with the
 * menu shown.
 */
#include "data/MDIMenuPrincipal.h"

#include "data/Globales.h"

#include <QAction>
#include <QMenu>

MDIMenuPrincipal& MDIMenuPrincipal::Instancia()
{
    static MDIMenuPrincipal* m = new MDIMenuPrincipal();   // lives for the run
    return *m;
}

MDIMenuPrincipal::MDIMenuPrincipal()
    : Caption(QStringLiteral(" TARVESCO SOFTWARE - Sistema de Merovan"))
{
    ZMenu1 = new QMenu(QStringLiteral("PopUp"));
    zMenu2 = new QMenu(QStringLiteral("PopUpABM"));
    zMenu3 = new QMenu(QStringLiteral("PopUpGrilla"));
    XMenu1 = {nullptr,
              Item(ZMenu1, QStringLiteral("Listar Entradas y Salidas"), QStringLiteral("A")),
              Item(ZMenu1, QStringLiteral("Listar Entradas"), QStringLiteral("E")),
              Item(ZMenu1, QStringLiteral("Listar Salidas"), QStringLiteral("S"))};
    XMenu2 = {nullptr,
              Item(zMenu2, QStringLiteral("Nuevo"), QStringLiteral("N")),
              Item(zMenu2, QStringLiteral("Eliminar"), QStringLiteral("E")),
              Item(zMenu2, QStringLiteral("Modificar"), QStringLiteral("M")),
              Item(zMenu2, QStringLiteral("Copiar"), QStringLiteral("C")),
              Item(zMenu2, QStringLiteral("Imágenes o Adjuntos"), QStringLiteral("I")),
              Item(zMenu2, QStringLiteral("-"), QStringLiteral("6"))};
    // This "-" has a code, so Item makes it an ordinary action and not a separator; hidden, it
    // still holds index 6.
    XMenu2[6]->setVisible(false);
    const char* grilla[][2] = {
        {"&Ordenar", "O"}, {"&Buscar", "B"}, {"&Filtrar", "F"}, {"&Eliminar los Filtros", "L"},
        {"&Refrescar", "R"}, {"-", ""}, {"Oc&ultar Columnas", "I"}, {"Re&stablecer Columnas", "V"},
        {"Co&nfigurar Grilla", "C"}, {"&Guardar Configuración", "G"},
        {"Res&tablecer Configuración", "S"}, {"-", ""}, {"Exportar a E&xcel", "E"},
        {"Exportar a &Archivo", "T"}, {"Exportar al &Clipboard", "15"},
        {"Exportar a la &Impresora", "16"}, {"Exportar Celda al Clip&board", "17"}};
    XMenu3.push_back(nullptr);
    // Separators take an index too: "Oc&ultar Columnas" is 7 because the first one is 6.
    for (const auto& g : grilla)
        XMenu3.push_back(Item(zMenu3, QString::fromUtf8(g[0]), QString::fromUtf8(g[1])));
    MNUImpresoras = new QAction(QStringLiteral("&Impresoras"), this);
    MNUImpresoras->setEnabled(false);
    MNUEnviarEmail = new QAction(QStringLiteral("Enviar email"), this);
    MNUEnviarEmail->setEnabled(false);
}

MDIMenuPrincipal::~MDIMenuPrincipal()
{
    // A QMenu takes only a widget as parent, so this object frees them by hand; their actions go
    // with them.
    delete ZMenu1;
    delete zMenu2;
    delete zMenu3;
}

QAction* MDIMenuPrincipal::Item(QMenu* menu, const QString& caption, const QString& comando)
{
    QAction* a = caption == QLatin1String("-") && comando.isEmpty() ? menu->addSeparator()
                                                                     : menu->addAction(caption);
    connect(a, &QAction::triggered, this, [comando]() { RutinasGenerales::ComandoMenuGrilla = comando; });
    return a;
}

QAction* MDIMenuPrincipal::AgregaItemMenu2(const QString& caption)
{
    // Read before the push, the size is the new item's index: the first one added gets "7".
    const QString comando = QString::number(static_cast<int>(XMenu2.size()));
    QAction* a = Item(zMenu2, caption, comando);
    XMenu2.push_back(a);
    return a;
}
