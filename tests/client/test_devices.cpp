// The pole display on a pseudo-terminal and the cash drawer on a file: the
// bytes arrive as sent, and a device that is not there changes nothing.
#include "ptydevice.h"
#include "shell/devices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Redirects user-scope INI settings into a temporary directory, so the port keys written by Set
// vanish with it.
class Devices_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    }
    // A display left open by a failed assertion would otherwise carry into the next test; a second
    // close after the test's own close must be harmless.
    void TearDown() override { Devices::CloseCustomerDisplay(); }
    void Set(const QString& key, const QString& value)
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa"));
        s.setValue(key, value);
        // Flushes the key to the file before the device call that follows.
        s.sync();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Devices_, TheDisplayGetsTheBytesAsSent)
{
    PtyDevice pty;
    ASSERT_TRUE(pty.ok());
    Set(Devices::kDisplayPortSetting, pty.device());
    Devices::OpenCustomerDisplay();
    ASSERT_TRUE(Devices::CustomerDisplayOpen());
    // The literal is split so that the hex escape \x41 does not swallow the digits 1 and 3 that
    // follow it.
    const QByteArray bytes = QByteArray("\x1b\x73\x34\x1b\x51\x41" "13.5\r\x02\x4d\x0c", 13);
    Devices::SendToDisplay(bytes);
    EXPECT_EQ(pty.Read(), bytes);
    Devices::CloseCustomerDisplay();
    EXPECT_FALSE(Devices::CustomerDisplayOpen());
    Devices::SendToDisplay(QByteArray("\x0c", 1)); // closed: nothing, no failure
    EXPECT_EQ(pty.Read(50), QByteArray());
}

TEST_F(Devices_, ADisplayThatIsNotThereIsPassedOver)
{
    Set(Devices::kDisplayPortSetting, m_dir.filePath(QStringLiteral("no-such-tty")));
    Devices::OpenCustomerDisplay();
    EXPECT_FALSE(Devices::CustomerDisplayOpen());
    Devices::SendToDisplay(QByteArray("\x0c", 1));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("no-such-tty"))));
}

TEST_F(Devices_, TheDrawerGetsItsPulseEachTimeAndAMissingDeviceStaysMissing)
{
    const QString drawer = m_dir.filePath(QStringLiteral("lp"));
    {
        // The drawer file has to exist, empty, before the kick; the inner scope closes it again.
        QFile f(drawer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Set(Devices::kDrawerPortSetting, drawer);
    Devices::KickCashDrawer();
    QFile f(drawer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so any extra byte fails; the explicit length keeps the zero byte
    // that the char-pointer constructor would stop at.
    EXPECT_EQ(f.readAll(), QByteArray("\x1b\x70\x00\x3c\xff", 5));
    f.close();

    const QString missing = m_dir.filePath(QStringLiteral("no-such-lp"));
    Set(Devices::kDrawerPortSetting, missing);
    Devices::KickCashDrawer();
    EXPECT_FALSE(QFile::exists(missing));
}
