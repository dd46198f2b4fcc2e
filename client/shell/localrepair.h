#pragma once
// The local settings file (local.db: layouts, reports, print layouts) when
// it is damaged: set aside under a name of its own, and made again from a
// configuration archive (the newest one of the settings backup folder at
// start, the one the clerk chooses in 恢复配置文件) or, without one, from
// the tables the program ships with.
#include <QString>

// At start, before the file is opened: what was done, for the clerk; empty
// when the file is sound (or not there yet: it is made as usual).
QString RepairLocalFileIfDamaged();

// Puts the local.db of a configuration archive in place of the local file,
// which is set aside. The local databases must be closed. The text for the
// clerk either way; false when the archive holds no sound settings file
// (the local file is then unchanged).
bool RestoreLocalFromArchive(const QString& archive, QString* message);

// 恢复配置文件: the archive the clerk chooses put in place, with the
// window disabled and the local databases closed meanwhile; the outcome
// shown.
class QWidget;
void RestoreSettingsFile(QWidget* window);

// The newest configuration archive of the settings backup folder; empty
// when there is none.
QString NewestSettingsArchive();
