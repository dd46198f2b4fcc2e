#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/fontmap.h"
#include "qtchinese.h"
#include "registry/registry.h"

#include <QSettings>

int main(int argc, char** argv)
{
    Papplication app(argc, argv);
    InstallQtChinese(app);
    InstallFontSubstitutions();
    QApplication::setOrganizationName(QStringLiteral("Zeqa"));
    QApplication::setApplicationName(QStringLiteral("Pqorvu"));
    // kProgramTitle is not made the display name: the platform would append
    // it to every window caption ("提示 — …"), and captions stand as they are.
    QSettings::setDefaultFormat(QSettings::IniFormat);

    // Every window, input-dialog mode and report handler by name, then the
    // main window, then the data module, as the windows expect.
    RegisterAllWindowOpeners();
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
