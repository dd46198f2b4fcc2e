// Pictures of one input-dialog mode per family of the sort, basis, due-date
// and value-entry modes and of the staff sign-in, written to the test's
// folder and, when PQ_SHOTS names a folder, there too for a look by eye.
#include "loginfixture.h"

#include <QGroupBox>
#include <QImage>

namespace {

class DialogShots : public LoginFixture {};

TEST_F(DialogShots, OneModePerFamily)
{
    As(QStringLiteral("超级用户"));
    const QList<std::pair<const char*, QStringList>> modes {
        { "职员签到", {} },
        { "往来客商排序", {} },
        { "单据排序", {} },
        { "往来期限", { QStringLiteral("2012-09-30"), QString() } },
        { "商品批量修改", {} },
        { "权限范围", { QStringLiteral("总店|东店"), QStringLiteral("零售"), QStringLiteral("/客户/零售客户"), QStringLiteral("现金") } },
        { "修改单据", {} },
    };
    for (const auto& [mode, inputs] : modes) {
        TFdialog dialog;
        dialog.DialogMode = QString::fromUtf8(mode);
        dialog.Inputs = inputs;
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_GT(dialog.width(), 150) << mode;
        EXPECT_GT(dialog.OkButton->y(), dialog.GroupBox1->geometry().bottom()) << mode;
        // Every control inside the window.
        for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                EXPECT_TRUE(dialog.rect().contains(w->geometry())) << mode << " " << w->objectName().toStdString();
            }
        const QImage image = dialog.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << mode;
        SaveShot(image, QStringLiteral("dialog-%1.png").arg(QString::fromUtf8(mode)), m_dir.path());
        dialog.reject();
    }
}

} // namespace
