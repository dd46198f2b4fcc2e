#include "startup/setupgrade.h"

#include "datadir.h"
#include "records/Urecord.h"
#include "records/wholetransaction.h"
#include "cards/cardlinks.h"
#include "queries/clientsql.h"
#include "documents/orderlinks.h"
#include "users/passwords.h"
#include "documents/payrows.h"
#include "documents/redcopies.h"
#include "schema.h"
#include "documents/searchcodes.h"
#include "sqlitehandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace SetUpgrade {

namespace {

// The mark of a set that has been through the steps: SQLite's user version
// of the file, which nothing else sets.
constexpr int kUpgraded = 1;

// Rows the connection changed while work ran.
qint64 RowsChangedBy(QSqlDatabase& db, const std::function<void()>& work)
{
    sqlite3* handle = SqliteHandle(db);
    const qint64 before = handle ? sqlite3_total_changes64(handle) : 0;
    work();
    return handle ? sqlite3_total_changes64(handle) - before : 0;
}

int UserVersion(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}

// A consistent copy of the open set at path; false when it cannot be made.
bool CopyTo(QSqlDatabase& db, const QString& path)
{
    QFile::remove(path);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(path);
    return q.exec();
}

} // namespace

namespace {

// The steps, with the two that only the start makes (a session's opening
// does not read every wage row or wait for the write gate for them) when
// atStart.
QStringList Steps(QSqlDatabase db, bool atStart, const std::function<void(const QString&)>& after = {})
{
    QStringList changes;
    const auto step = [&](const QString& what, const std::function<void()>& work) {
        qint64 rows = 0;
        try {
            rows = RowsChangedBy(db, work);
        } catch (const std::exception&) {
            return; // left for the next opening
        }
        if (rows > 0)
            changes << QStringLiteral("%1（%2 行）").arg(what).arg(rows);
        if (after)
            after(what);
    };
    if (atStart) {
        step(QStringLiteral("用户密码改为加密保存"), [&] { Passwords::ConvertPlainPasswords(db); });
        step(QStringLiteral("工资月份去掉前面的 0"), [&] {
            WriteTransaction tx(db);
            PayRows::NormalizeMonths(db);
            tx.Commit();
        });
    }
    step(QStringLiteral("储值卡记录与其单据建立关联"), [&] { AddMissingCardMoveLinks(db); });
    step(QStringLiteral("订单与其后续单据建立关联"), [&] { OrderLinks::AddMissingOrderLinks(db); });
    step(QStringLiteral("红字反冲单据与原单据建立关联"), [&] { EnsureRedCopies(db); });
    step(QStringLiteral("助记码改为大写"), [&] { PutSearchCodesInOneCase(db); });
    return changes;
}

} // namespace

QStringList Convert(QSqlDatabase db) { return Steps(db, false); }

QString BeforeUpgradePath(const QString& setFile) { return setFile + QStringLiteral(".before-upgrade"); }

QString ChangedText(const QString& setName, const QStringList& changes)
{
    return QStringLiteral("帐套“%1”已升级：%2。").arg(setName, changes.join(QStringLiteral("；")));
}

namespace {

std::function<void(const QString&)>& PointHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void Reached(const QString& point)
{
    if (PointHook())
        PointHook()(point);
}

// The copy of the set as it is now, made whole and on the disk under the
// name ".building" (whatever an earlier start left there is made again:
// until the set is marked, nothing of the steps is in it).
bool TakeCopy(QSqlDatabase& db, const QString& building)
{
    for (const char* suffix : { "", "-journal", "-wal", "-shm" })
        QFile::remove(building + QLatin1String(suffix));
    if (!CopyTo(db, building) || !SyncToDisk(building)) {
        QFile::remove(building);
        return false;
    }
    return true;
}

} // namespace

// Whether the set's 超级用户 logs in without a password.
bool SuperUserWithoutPassword(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1 from userinfo where name='超级用户' and ifnull(f_password, '')=''")) && q.next();
}

void SetPointHook(std::function<void(const QString& point)> hook) { PointHook() = std::move(hook); }

QString NoSuperUserPasswordText(const QString& setName)
{
    return QStringLiteral("帐套“%1”的超级用户没有密码，任何人都能以超级用户登录。请尽快以超级用户登录，按提示设置密码。").arg(setName);
}

QStringList UpgradeSetFiles(const QList<QPair<QString, QString>>& sets)
{
    QStringList notices;
    for (const auto& [setName, path] : sets) {
        const QString name = QStringLiteral("set-upgrade");
        {
            QString why;
            QSqlDatabase db = OpenDatabaseFile(path, name, &why);
            if (db.isOpen() && UserVersion(db) < kUpgraded) {
                ClientSql::PrepareConnection(db);
                const QString copy = BeforeUpgradePath(path);
                const QString building = copy + QStringLiteral(".building");
                // The steps and the mark are one transaction: a kill or a
                // power cut anywhere before its commit leaves the set as it
                // was, so the copy taken now is always the set from before
                // any step, and the next start makes them all again.
                const bool firstCopy = !QFileInfo::exists(copy);
                if (firstCopy && !TakeCopy(db, building)) {
                    notices << QStringLiteral("帐套“%1”未能升级：不能在数据文件夹中保存升级前的帐套（磁盘已满或不能写入），下次启动时再试。请腾出磁盘空间后重新启动应用服务器。")
                                   .arg(setName);
                } else {
                    Reached(QStringLiteral("copied"));
                    QStringList changes;
                    bool done = false;
                    try {
                        WholeTransaction whole(db);
                        changes = Steps(db, true, Reached);
                        // The copy is under its final name, and the folder
                        // says so on the disk, before the set is marked.
                        if (firstCopy && !changes.isEmpty()) {
                            if (!QFile::rename(building, copy) || !SyncToDisk(QFileInfo(copy).absolutePath()))
                                throw RecordError(QStringLiteral("rename"));
                            Reached(QStringLiteral("renamed"));
                        }
                        RunSql(db, QStringLiteral("PRAGMA user_version=%1").arg(kUpgraded));
                        whole.Commit();
                        done = true;
                    } catch (const std::exception&) {
                    }
                    if (firstCopy && QFileInfo::exists(building))
                        QFile::remove(building);
                    if (!done) {
                        notices << QStringLiteral("帐套“%1”未能升级，已保持原样，下次启动时再试。若再次出现，请检查磁盘空间后重新启动应用服务器。").arg(setName);
                    } else if (!changes.isEmpty()) {
                        QString notice = ChangedText(setName, changes);
                        if (QFileInfo::exists(copy))
                            notice += QStringLiteral("升级前的帐套已保存为“%1”。").arg(QDir::toNativeSeparators(copy));
                        notices << notice;
                    }
                    // (A set made new here asks for it at the first login.)
                    if (done && !changes.isEmpty() && SuperUserWithoutPassword(db))
                        notices << NoSuperUserPasswordText(setName);
                    Reached(QStringLiteral("marked"));
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return notices;
}

} // namespace SetUpgrade
