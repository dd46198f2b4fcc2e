// The openers of the administration windows.
#include "Usystemconfig.h"
#include "Uuserinfo.h"
#include "Uyjc.h"
#include "shell/openers.h"

#include <QApplication>

// Registers one opener per administration window. Each opener builds its dialog on the stack,
// parented to the active window, runs it modally and ignores the fields it is passed.
void RegisterAdminOpeners()
{
    RegisterWindowOpener(QStringLiteral("TFsystemconfig"), [](WindowFields&) {
        TFsystemconfig w(QApplication::activeWindow());
        w.exec();
    });
    RegisterWindowOpener(QStringLiteral("TFuserinfo"), [](WindowFields&) {
        TFuserinfo w(QApplication::activeWindow());
        w.exec();
    });
    RegisterWindowOpener(QStringLiteral("TFyjc"), [](WindowFields&) {
        TFyjc w(QApplication::activeWindow());
        w.exec();
    });
}
