/*
 * Sets up the head office's import window for branch archives through ImportWindow's settings:
 * server method drfddata and a true final flag. It adds one right-aligned button that runs
 * StoreFixClick inside Guarded.
 */
#include "Ugetfddata.h"

#include "shell/Uerror.h"

#include <QHBoxLayout>
#include <QPushButton>

TFgetfddata::TFgetfddata(QWidget* parent)
    : ImportWindow(parent, { QStringLiteral("Fgetfddata"), QStringLiteral("导入分店的数据"),
                             QStringLiteral("注意：如果数据在分店的电脑上，请先使用拨号连接接通线路。"),
                             QStringLiteral("线路已经连通，现在您可以导入数据了。【数据文件应在分店的电脑上。】"),
                             QStringLiteral("导入分店的数据"), QStringLiteral("导入分店数据"), QStringLiteral("drfddata"),
                             QStringLiteral("分店的数据已完全导入系统。"), true })
{
    auto* row = new QHBoxLayout;
    // The stretch pushes the button to the right edge of its row.
    row->addStretch(1);
    StoreFixButton = new QPushButton(QStringLiteral("改分店的仓库(&G)"), this);
    StoreFixButton->setObjectName(QStringLiteral("StoreFixButton"));
    // Without autoDefault the button does not become the default when focused, so Enter does not
    // start a store move.
    StoreFixButton->setAutoDefault(false);
    StoreFixButton->setToolTip(QStringLiteral("分店选错了仓库、总部已按选错的仓库收了它的数据时，把它改到它自己的仓库"));
    row->addWidget(StoreFixButton);
    Body()->addLayout(row);
    connect(StoreFixButton, &QPushButton::clicked, this, [this] { Guarded([this] { StoreFixClick(); }); });
    // Fixed at 522 by 150 to fit the extra row.
    FixSize(522, 150);
}
