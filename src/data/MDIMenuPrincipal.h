#pragma once
// The hidden main window: it is never shown; it holds the pop-up menus whose
// items write a command code into ComandoMenuGrilla for the form that popped
// them up, and the two menu entries other forms read the state of.
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QMenu;

class MDIMenuPrincipal : public QObject {
    Q_OBJECT
public:
    // Created hidden the first time it is asked for; lives until the end.
    static MDIMenuPrincipal& Instancia();

    QString Caption;
    QMenu* ZMenu1 = nullptr;   // "PopUp"
    QMenu* zMenu2 = nullptr;   // "PopUpABM": the record pop-up
    QMenu* zMenu3 = nullptr;   // "PopUpGrilla": the grid pop-up
    std::vector<QAction*> XMenu1;   // index 1..3 (0 unused)
    std::vector<QAction*> XMenu2;   // index 1..6, then items added at run time
    std::vector<QAction*> XMenu3;   // index 1..17
    QAction* MNUImpresoras = nullptr;   // "&Impresoras", disabled
    QAction* MNUEnviarEmail = nullptr;  // "Enviar email", disabled

    // Adds an item to the record pop-up; its command is its index as text.
    QAction* AgregaItemMenu2(const QString& caption);

private:
    MDIMenuPrincipal();
    ~MDIMenuPrincipal() override;
    QAction* Item(QMenu* menu, const QString& caption, const QString& comando);
};
