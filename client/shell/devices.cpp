#include "devices.h"

#include <QFile>
#include <QSerialPort>
#include <QSettings>
#include <memory>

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
    QFile drawer(Setting(kDrawerPortSetting, QStringLiteral("/dev/lp0")));
    // An existing device only: a wrong name never leaves a file behind.
    if (!drawer.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        return;
    drawer.write(DrawerPulse());
    drawer.flush();
    drawer.close();
}

} // namespace Devices
