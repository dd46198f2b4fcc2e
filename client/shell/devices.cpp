#include "devices.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QSettings>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Devices {

const QString kDisplayPortSetting = QStringLiteral("顾客显示屏端口");
const QString kDrawerPortSetting = QStringLiteral("钱箱端口");

namespace {

std::unique_ptr<QSerialPort>& Display()
{
    static std::unique_ptr<QSerialPort> port;
    return port;
}

QString Setting(const QString& key, const QString& fallback)
{
    const QString value = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa")).value(key).toString();
    return value.isEmpty() ? fallback : value;
}

} // namespace

void OpenCustomerDisplay()
{
    CloseCustomerDisplay();
    auto port = std::make_unique<QSerialPort>(Setting(kDisplayPortSetting, QStringLiteral("/dev/ttyS0")));
    if (!port->open(QIODevice::WriteOnly))
        return;
    port->setBaudRate(2400);
    Display() = std::move(port);
}

void CloseCustomerDisplay()
{
    if (Display()) {
        // What a display never took is dropped: closing a port waits for its
        // output otherwise.
        Display()->clear(QSerialPort::Output);
        Display()->close();
        Display().reset();
    }
}

bool CustomerDisplayOpen() { return Display() != nullptr; }

void SendToDisplay(const QByteArray& bytes)
{
    QSerialPort* port = Display().get();
    if (!port)
        return;
    // Handed to the device at once, without waiting for it.
    if (port->write(bytes) == bytes.size())
        port->flush();
}

QByteArray DrawerPulse() { return QByteArray("\x1b\x70\x00\x3c\xff", 5); }

void KickCashDrawer()
{
    const QByteArray path = QFile::encodeName(Setting(kDrawerPortSetting, QStringLiteral("/dev/lp0")));
    // An existing device only (a wrong name never leaves a file behind),
    // opened without waiting: a port whose printer is off or that nobody
    // reads answers at once instead of holding the counter.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    const QByteArray pulse = DrawerPulse();
    qsizetype sent = 0;
    const QDeadlineTimer deadline(kDrawerWaitMs);
    while (sent < pulse.size()) {
        const ssize_t n = ::write(fd, pulse.constData() + sent, size_t(pulse.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pollfd p { fd, POLLOUT, 0 };
        if (::poll(&p, 1, int(left)) <= 0)
            break;
    }
    // A port that did not take the pulse keeps nothing of it, so that the
    // close does not wait for it either.
    if (sent < pulse.size() && ::isatty(fd))
        ::tcflush(fd, TCOFLUSH);
    ::close(fd);
}

} // namespace Devices
