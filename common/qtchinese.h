#pragma once
// Both programs speak Chinese whatever the machine's locale: Qt's own texts
// (standard buttons, the edit context menu, the calendar) come from Qt's
// Chinese translation, and the default locale is Chinese (China).

#include <QString>

class QCoreApplication;

// The file name of Qt's Chinese translation, without its folder.
inline const QString kQtChineseTranslation = QStringLiteral("qtbase_zh_CN");

// Sets the default locale and installs Qt's translation into app. False when
// the translation file is missing (the texts then stay as Qt ships them).
// Call once, right after the application object is made.
bool InstallQtChinese(QCoreApplication& app);
