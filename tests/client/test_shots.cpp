// Pictures of the address dialog and the main window, written to the test's
// folder and, when PQ_SHOTS names a folder, there too for a look by eye.
#include "clientfixture.h"
#include "shell/Udatapathset.h"
#include "shell/Umain.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

namespace {

class Shots : public ClientFixture {
protected:
    void Save(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 100);
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }
};

TEST_F(Shots, AddressDialogAndMainWindow)
{
    TFdatapathset dialog;
    dialog.ServerIp = QStringLiteral("192.168.1.5:2110");
    dialog.ServerHost = QStringLiteral("localhost");
    dialog.ConnectKind = QStringLiteral("IP");
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("192.168.1.5:2110"));
    Save(dialog, QStringLiteral("address-dialog.png"));

    data = nullptr; // no data module: the first show asks for no address
    TFmain main;
    main.BusinessDate = QStringLiteral("2012-08-28");
    main.OperatorName = QStringLiteral("超级用户");
    main.AccountSetName = QStringLiteral("默认帐套");
    main.RebuildStatusBar();
    main.resize(1024, 700);
    main.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Save(main, QStringLiteral("main-window.png"));
}

} // namespace
