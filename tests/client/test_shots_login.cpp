// Pictures of the login dialogs and the main window with its menus, bars
// and pages, written to the test's folder and, when PQ_SHOTS names a
// folder, there too for a look by eye.
#include "loginfixture.h"

#include <QGroupBox>
#include <QImage>
#include <QMenuBar>

namespace {

class LoginShots : public LoginFixture {
protected:
    void Save(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }
};

TEST_F(LoginShots, LoginDialogsAndMainWindow)
{
    m_main->BusinessDate = QStringLiteral("2012-08-28");
    for (const char* mode : { "用户登录", "当前日期", "日期录入", "选择帐套", "修改密码" }) {
        TFdialog dialog;
        dialog.DialogMode = QString::fromUtf8(mode);
        dialog.Inputs = { QStringLiteral("默认帐套"), QStringLiteral("false") };
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_GT(dialog.width(), 150) << mode;
        EXPECT_GT(dialog.OkButton->y(), dialog.GroupBox1->geometry().bottom()) << mode;
        Save(dialog, QStringLiteral("dialog-%1.png").arg(QString::fromUtf8(mode)));
    }

    As(QStringLiteral("超级用户"));
    m_main->AccountSetName = QStringLiteral("默认帐套");
    m_main->RebuildStatusBar();
    m_main->resize(1100, 720);
    data = nullptr; // the first show asks for no address and logs nobody in
    m_main->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    data = m_module.get();
    EXPECT_EQ(m_main->menuBar()->actions().size(), 6);
    EXPECT_EQ(m_main->menuBar()->actions().first()->text(), QStringLiteral("基本信息(&B) "));
    Save(*m_main, QStringLiteral("main-window-pages.png"));
    m_main->SwitchPage(QStringLiteral("xsgl"));
    QCoreApplication::processEvents();
    Save(*m_main, QStringLiteral("main-window-xsgl.png"));
}

} // namespace
