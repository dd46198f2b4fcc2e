#include "startup/setupgrade.h"

#include "records/Urecord.h"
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
QStringList Steps(QSqlDatabase db, bool atStart)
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
                const bool firstCopy = !QFileInfo::exists(copy);
                const QString taking = firstCopy ? copy + QStringLiteral(".building") : QString();
                if (firstCopy && !CopyTo(db, taking)) {
                    QFile::remove(taking);
                    notices << QStringLiteral("帐套“%1”未能升级：不能在“%2”保存升级前的帐套（磁盘已满或不能写入），下次启动时再试。")
                                   .arg(setName, QDir::toNativeSeparators(copy));
                } else {
                    const QStringList changes = Steps(db, true);
                    QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=%1").arg(kUpgraded));
                    if (!firstCopy) {
                        if (!changes.isEmpty())
                            notices << ChangedText(setName, changes);
                    } else if (changes.isEmpty()) {
                        QFile::remove(taking);
                    } else {
                        QFile::rename(taking, copy);
                        notices << ChangedText(setName, changes)
                                + QStringLiteral("升级前的帐套已保存为“%1”。").arg(QDir::toNativeSeparators(copy));
                    }
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return notices;
}

} // namespace SetUpgrade
