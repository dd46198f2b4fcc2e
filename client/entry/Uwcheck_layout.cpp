// The document window's layout menu: the field layout window for the
// header or the line fields, and the window rebuilt after a change.
#include "Uwcheck.h"

#include "shell/Umain.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

void TFwcheck::SetupLayoutMenu()
{
    // N1 opens the layout of the header fields and N2 that of the line fields. Both run under
    // Guarded.
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("单据主表设置"));
    N2 = PopupMenu1->addAction(QStringLiteral("单据细表设置"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1MouseDown(); }); });
    connect(N1, &QAction::triggered, this, [this] { Guarded([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { Guarded([this] { N2Click(); }); });
}

void TFwcheck::BitBtn1MouseDown()
{
    // Operators without the layout right get no menu.
    if (!CheckRightOn(*ClientDataSet4, Fmain ? Fmain->OperatorName : QString(), QStringLiteral("单据录入设置权限"), true))
        return;
    // Only once the layout is there.
    if (m_work->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        return;
    // The menu opens at the button's lower left corner.
    PopupMenu1->popup(BitBtn1->mapToGlobal(QPoint(0, BitBtn1->height())));
}

void TFwcheck::N1Click() { OpenFieldLayout(QStringLiteral("主表")); }
void TFwcheck::N2Click() { OpenFieldLayout(QStringLiteral("细表")); }

void TFwcheck::OpenFieldLayout(const QString& tablePart)
{
    WindowFields fields { { QStringLiteral("SetKind"), QStringLiteral("录入") },
                          { QStringLiteral("SetName"), DocEntryName },
                          { QStringLiteral("SetTablePart"), tablePart } };
    if (!OpenWindow(QStringLiteral("TFset"), fields))
        return;
    // The layout window reports a change through SetChanged in the same fields. Only "true"
    // rebuilds the window.
    if (fields.value(QStringLiteral("SetChanged")) != QStringLiteral("true"))
        return;
    RebuildLayout();
    // The rebuilt window is centred on its screen, or on the primary one: with a screen 1920 wide
    // and a window 1000 wide, x becomes 460.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        move((s->geometry().width() - width()) / 2, (s->geometry().height() - height()) / 2);
}
