#pragma once
// The devices at the counter: the customer's pole display on a serial port
// and the cash drawer on the receipt printer's port. The display is opened
// once for the main window's life; the drawer is opened for each kick. Every
// failure of either is passed over: a missing device never stops a sale.
#include <QByteArray>
#include <QString>

namespace Devices {

// The settings that name the devices, with their defaults.
extern const QString kDisplayPortSetting; // "顾客显示屏端口", /dev/ttyS0
extern const QString kDrawerPortSetting;  // "钱箱端口", /dev/lp0

// Opens the display named by the setting (2400 baud); a display open
// already is closed first. Closing releases it.
void OpenCustomerDisplay();
void CloseCustomerDisplay();
bool CustomerDisplayOpen();
// Writes the bytes to the open display; nothing when none is open.
void SendToDisplay(const QByteArray& bytes);

// The drawer's pulse: 1B 70 00 3C FF.
QByteArray DrawerPulse();
// Writes the pulse to the device named by the setting: opened without
// blocking, written within kDrawerWaitMs and closed. A device that does not
// take the pulse in that time is given up; the sale goes on.
inline constexpr int kDrawerWaitMs = 300;
void KickCashDrawer();

} // namespace Devices
