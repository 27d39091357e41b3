#include "accounting/FRMAltaCtaPro.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FRMAltaCtaPro::FRMAltaCtaPro(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alta Automática de Cuenta Corriente Acreedora"));
    // No close box: Cancel is the only way back to the dispatch.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* botones = new QHBoxLayout;
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    botones->addStretch();
    botones->addWidget(CMDCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addStretch();
    principal->addLayout(botones);
    connect(CMDCancelar, &QPushButton::clicked, this, [this] { CMDCancelar_Click(); });
}

void FRMAltaCtaPro::CMDCancelar_Click()
{
    reject();
}

int FRMAltaCtaPro::exec()
{
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) return QDialog::Rejected;
    return QDialog::exec();
}
