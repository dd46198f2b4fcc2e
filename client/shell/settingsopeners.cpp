// The openers of the metadata editor and the field layout window.
#include "Uset.h"
#include "Usystemset.h"
#include "openers.h"

#include <QApplication>

void RegisterSettingsOpeners()
{
    RegisterWindowOpener(QStringLiteral("TFsystemset"), [](WindowFields&) {
        TFsystemset w(QApplication::activeWindow());
        w.exec();
    });
    // In: SetKind, SetName, SetTablePart or SetQueryPart. Out: SetChanged,
    // also answered as SettingsSaved.
    RegisterWindowOpener(QStringLiteral("TFset"), [](WindowFields& fields) {
        TFset w(QApplication::activeWindow());
        w.SetKind = fields.value(QStringLiteral("SetKind"));
        w.SetName = fields.value(QStringLiteral("SetName"));
        w.SetTablePart = fields.value(QStringLiteral("SetTablePart"));
        w.SetQueryPart = fields.value(QStringLiteral("SetQueryPart"));
        w.exec();
        const QString changed = w.SetChanged ? QStringLiteral("true") : QStringLiteral("false");
        fields.set(QStringLiteral("SetChanged"), changed);
        fields.set(QStringLiteral("SettingsSaved"), changed);
    });
}
