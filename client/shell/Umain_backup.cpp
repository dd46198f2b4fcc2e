// The main window's close with its backups, and the two backup commands.
#include "Udata.h"
#include "Uerror.h"
#include "Umain.h"
#include "Umyhint.h"
#include "backups.h"
#include "openers.h"
#include "prompts.h"
#include "workscope.h"

#include <QCloseEvent>
#include <QDir>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
// One right guards the exit backup and both menu backups; the exit path checks it without a
// message, and the menu path shows the refusal.
const QString kBackupRight = u"数据备份权限"_s;
} // namespace

void TFmain::closeEvent(QCloseEvent* event)
{
    bool close = true;
    // close starts true, so the window still closes if FormClose does not finish with a value.
    Guarded([&] { close = FormClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    event->accept();
    // EndProgram is called here only when someone was logged in; with no operator the window just
    // closes.
    if (!OperatorName.isEmpty())
        EndProgram();
}

bool TFmain::FormClose()
{
    // Nobody logged in (a failed start-up ends here too): nothing to back up.
    if (OperatorName.isEmpty() || ProgramEnding() || !::data)
        return true;
    // A user who may not back up is not asked: a "yes" of his would back up nothing.
    if (!CheckRight(kBackupRight, false))
        return true;
    // The folders are made before the question, so the paths it shows exist.
    MakeBackupFolders();
    const Answer answer = AskYesNoCancel(u"是否让系统自动备份？"_s + u"\r"_s + u"数据备份在：【"_s + QDir::toNativeSeparators(BackupFolder())
                                             + u"】"_s + u"\r"_s + u"配置备份在：【"_s
                                             + QDir::toNativeSeparators(SettingsBackupFolder()) + u"】"_s,
                                         kConfirmCaption);
    // Cancel keeps the window open; No closes it with no backup at all.
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;

    // Each step on its own: a failure shows its box and the next step runs;
    // the program ends in any case.
    try {
        // The window stays disabled and the hint stays up only for this block, so both end before
        // the data backup begins.
        DisabledScope disabled(this);
        HintScope hint(this, u"配置备份"_s, kBackupHintMode, &BackupFile1);
        if (BackupLocalSettings(BackupFile1, ExitSettingsBackupPath(BusinessDate)))
            hint.Done(u"配置备份完成。"_s);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
    try {
        DisabledScope disabled(this);
        HintScope hint(this, u"数据备份"_s, kBackupHintMode, &BackupFile1);
        ClientDataSet& ds = ::data->ClientDataSet1;
        ds.Open(u"select * from systemset where mkey='其它配置' and name='自动备份时备份所有的帐套'"_s);
        // Every set is backed up only when the row exists and holds exactly "true"; a missing row
        // or any other value backs up the current set alone.
        const bool all = !ds.IsEmpty() && ds.Text(0, u"f_value"_s) == u"true"_s;
        ds.Close();
        if (!all) {
            if (BackupDatabase(BackupFile1, AccountSetDb, ExitBackupPath(BusinessDate, AccountSetDb)))
                hint.Done(u"备份完成。"_s);
        } else {
            QStringList failed;
            // A failed set does not stop the loop; its name is collected instead, so failures of A
            // and B give one message listing “A”、“B”.
            for (const BackupSet& set : RegisteredSets())
                if (!BackupDatabase(BackupFile1, set.db, ExitSetBackupPath(set.name, BusinessDate, set.db)))
                    failed << u"“"_s + set.name + u"”"_s;
            if (failed.isEmpty())
                hint.Done(u"备份完成。"_s);
            else
                ShowMessage(u"以下帐套没有备份："_s + failed.join(u"、"_s) + u"。"_s, kInfoCaption);
        }
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
    // The result is true even after failures, so a backup error never keeps the program open.
    return true;
}

namespace {

// Both menu backups share this; pack writes the archive to the chosen path and returns whether it
// succeeded.
template <class Pack>
void MenuBackup(TFmain* main, const QString& folder, const QString& suggested, const QString& caption, Pack pack)
{
    if (!main->CheckRight(kBackupRight, true))
        return;
    QDir().mkpath(folder);
    const QString path = ChooseBackupPath(QDir(folder).filePath(suggested));
    // An empty path means the file choice was cancelled.
    if (path.isEmpty())
        return;
    bool done = false;
    {
        DisabledScope disabled(main);
        LocalClosedScope closed;
        HintScope hint(main, caption, kBackupHintMode, &main->BackupFile1);
        done = pack(path);
        if (done)
            hint.Done(u"备份完成。"_s);
    }
    // The message shows after the scopes have ended, so the window is enabled again and the hint
    // is gone by then.
    if (done)
        ShowMessage(u"数据备份完成。"_s, kInfoCaption);
}

} // namespace

void TFmain::N134Click()
{
    // The suggested file name is "backup" followed by the business date.
    MenuBackup(this, BackupFolder(), u"backup"_s + BusinessDate, u"数据备份"_s,
               [this](const QString& path) { return BackupDatabase(BackupFile1, AccountSetDb, path); });
}

void TFmain::N232Click()
{
    MenuBackup(this, SettingsBackupFolder(), u"peizhi"_s + BusinessDate, u"配置备份"_s,
               [this](const QString& path) { return BackupLocalSettings(BackupFile1, path); });
}
