#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"

#include <QSettings>

int main(int argc, char** argv)
{
    Papplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zeqa"));
    QApplication::setApplicationName(QStringLiteral("Pqorvu"));
    QApplication::setApplicationDisplayName(kProgramTitle);
    QSettings::setDefaultFormat(QSettings::IniFormat);

    // The main window first, then the data module, as the windows expect.
    TFmain mainWindow;
    Fmain = &mainWindow;
    Tdata module;
    data = &module;

    mainWindow.show();
    const int code = app.exec();
    data = nullptr;
    Fmain = nullptr;
    return code;
}
