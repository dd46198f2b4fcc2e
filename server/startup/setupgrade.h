#pragma once
// What a set from an older installation is changed in, and who hears of it.
// A set the server opens is brought up to what this server keeps: plain
// passwords become digests, wage months lose their leading zeros, the card
// journal's and the orders' links and the red-letter copies' ties are
// learnt, and search codes are put in upper case. Each step is a no-op on a
// set that has it already.
//
// At the server's start every registered set that has not been through the
// steps is copied first, whole, to "<file>.before-upgrade" beside it; the
// steps and the set's mark as done are one transaction, so the set is
// either as it was or wholly upgraded whatever stops the server, and the
// copy is renamed to its final name (and the folder synced) before the
// mark commits. What the steps changed is said per set (for the server's
// log and window). The copy stays when something changed (the
// first one is never replaced) and goes when nothing did. A set opened later
// that needs the steps after all (a restore of an older backup) has them
// made when a session opens it, and what they changed goes to the log.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace SetUpgrade {

// The steps a session's opening makes on the open set (all but the
// passwords and the wage months, which the start converts): what each
// changed, as the log says it ("助记码改为大写（24930 行）"), nothing for a
// step that changed nothing. A failed step is left for the next opening.
QStringList Convert(QSqlDatabase db);

// The file of a set beside which the copy from before the first upgrade is
// kept.
QString BeforeUpgradePath(const QString& setFile);

// At the start: the steps on each set (setName → its file) not yet marked,
// with the copy from before them; one notice per set that changed, and one
// per set that could not be brought up (it is tried again at the next
// start).
QStringList UpgradeSetFiles(const QList<QPair<QString, QString>>& sets);

// Called at each point of a start's upgrade of a set (after the copy, after
// each step by its words, after the copy's rename, after the mark): the
// tests stop the process there. None by default.
void SetPointHook(std::function<void(const QString& point)> hook);

// The notice of an upgraded set whose 超级用户 has no password.
QString NoSuperUserPasswordText(const QString& setName);

// The notice of a set's changes, for the log.
QString ChangedText(const QString& setName, const QStringList& changes);

} // namespace SetUpgrade
