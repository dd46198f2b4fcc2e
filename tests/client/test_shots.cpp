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
        // Something was drawn: not a single flat colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name.toStdString();
        EXPECT_TRUE(image.save(m_dir.filePath(name)));
        const QString shots = qEnvironmentVariable("PQ_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(image.save(QDir(shots).filePath(name)));
        }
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
