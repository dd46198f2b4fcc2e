/*
 * Builds the about box at a fixed size: a group holding the centred product line and a confirm
 * button that accepts the dialog and so closes it.
 */
#include "Uabout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFabout::TFabout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("关于..."));
    // With the size fixed, the layouts below only place the controls inside 346 by 258 pixels.
    setFixedSize(346, 258);

    auto* group = new QGroupBox(QStringLiteral("关于"), this);
    auto* product = new QLabel(QStringLiteral("Ovrin---Brivant"), group);
    product->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("确认"), group);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* inner = new QVBoxLayout(group);
    inner->addStretch();
    inner->addWidget(product);
    inner->addStretch();
    inner->addWidget(ok, 0, Qt::AlignHCenter);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
}
