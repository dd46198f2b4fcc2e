// The order of one sender's packages. Every package carries the time it was
// made and the number of its export (counted by its sender, for packages of
// the same second); the receiver keeps the stamp of the last package of that
// sender it applied and refuses an older one: a head-office package would
// take a branch's records back to what they were before, a branch package
// would bring back documents the branch has reversed or changed since. The
// time comes first (a clock is the one thing a backup cannot take back);
// the number never goes back either, as a restore continues it
// (chainidentity.h). The same package again passes: an import that stopped
// part way is run again.
#include "chainidentity.h"
#include "records/exchangemarks.h"
#include "exchange.h"
#include "exchangetaken.h"
#include "exchangebranch.h"
#include "exchangeorder.h"
#include "maintenance/tablefiles.h"

#include <QDateTime>
#include <algorithm>
#include <QSqlQuery>

namespace {
using namespace exchangemarks;
const QString& kExported = kOfficeExport;
const QString& kImported = kTakenIn;
const QString& kNumber = kPackageNumber;
const QString& kBranchExported = kBranchExport;
const QString& kBranchImported = kBranchesTakenIn;

QString BranchStampName(qint64 branch)
{
    return QStringLiteral("分店%1的数据包序号").arg(branch);
}

struct Stamp {
    qint64 row = 0;
    qint64 number = -1; // -1: none
    QString made;
};

Stamp ReadStamp(QSqlDatabase& db, const QString& group, const QString& name = kNumber)
{
    Stamp stamp;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value, f_param from systemset where mkey=? and name=? order by id"), { group, name });
    if (!q.next())
        return stamp;
    stamp.row = q.value(0).toLongLong();
    bool ok = false;
    const qint64 number = q.value(1).toString().trimmed().toLongLong(&ok);
    if (ok && number >= 0)
        stamp.number = number;
    stamp.made = q.value(2).toString();
    return stamp;
}

void WriteStamp(QSqlDatabase& db, const QString& group, const Stamp& old, qint64 number, const QString& made, const QString& name = kNumber)
{
    if (old.row == 0)
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (?, ?, ?, ?, ?)"),
               { NewSystemsetId(db), group, name, QString::number(number), made });
    else
        RunSql(db, QStringLiteral("update systemset set f_value=?, f_param=? where id=?"), { QString::number(number), made, old.row });
}

// The stamp a package carries; none in a package of an earlier version.
Stamp PackageStamp(PackageFile& stamp, const QString& group = kExported)
{
    Stamp found;
    if (!stamp.IsOpen())
        return found;
    const QList<QSqlRecord> rows = stamp.Rows(QStringLiteral("mkey=? and name=?"), { group, kNumber });
    if (rows.isEmpty())
        return found;
    bool ok = false;
    const qint64 number = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    if (ok && number >= 0)
        found.number = number;
    found.made = rows.first().value(QStringLiteral("f_param")).toString();
    return found;
}

// Whether a package of that stamp was made before the one applied.
bool Before(const Stamp& package, const Stamp& applied)
{
    if (package.number < 0)
        return true;
    if (package.made != applied.made && !package.made.isEmpty() && !applied.made.isEmpty())
        return package.made < applied.made;
    return package.number < applied.number;
}

QString Made(const Stamp& stamp)
{
    return stamp.made.isEmpty() ? QStringLiteral("第%1次导出").arg(stamp.number) : stamp.made + QStringLiteral("导出");
}
// The sender's next stamp, in a transaction of its own.
void CountExport(QSqlDatabase& db, const QString& group)
{
    WriteTransaction tx(db);
    const Stamp last = ReadStamp(db, group);
    const QString made = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    WriteStamp(db, group, last, std::max<qint64>(last.number, 0) + 1, made);
    tx.Commit();
}
} // namespace

void StampHeadOfficePackage(QSqlDatabase& db, const QString& folder)
{
    MakeChainKey(db);
    CountExport(db, kExported);
    QVariantList binds { kExported, kNumber };
    // What it holds of each branch's documents goes back to the branches.
    const QString taken = TakenWhere(&binds); // binds in the order of the text
    QString where = QStringLiteral("(mkey=? and name=?) or ") + taken + QStringLiteral(" or ") + ChainWhere(&binds);
    // Which of its stores are the branches' own, for the documents naming them.
    where += QStringLiteral(" or ") + BranchStoresWhere(&binds);
    WriteTableFile(db, QStringLiteral("systemset"), folder, where, binds);
    SealPackage(db, folder);
}

void StampBranchPackage(QSqlDatabase& db, const QString& folder, const QString& where, const QVariantList& binds)
{
    CountExport(db, kBranchExported);
    QVariantList all = binds;
    all << kBranchExported << kNumber;
    const QString rows = QStringLiteral("(%1) or (mkey=? and name=?) or ").arg(where) + ChainWhere(&all);
    WriteTableFile(db, QStringLiteral("systemset"), folder, rows, all);
    SealPackage(db, folder);
}

QString OlderBranchPackage(QSqlDatabase& db, PackageFile& stamp, qint64 branch)
{
    const Stamp applied = ReadStamp(db, kBranchImported, BranchStampName(branch));
    if (applied.number < 0)
        return QString();
    const Stamp package = PackageStamp(stamp, kBranchExported);
    if (!Before(package, applied))
        return QString();
    const QString which = package.number < 0 ? QStringLiteral("是旧版本导出的") : QStringLiteral("（%1）").arg(Made(package));
    return QStringLiteral("没有导入任何数据：此数据包%1，比本总部已经导入的这个分店的数据包（%2）旧，其中的单据分店以后可能已经反冲或修改。"
                          "请导入这个分店最新导出的数据。")
        .arg(which, Made(applied));
}

void KeepBranchPackageStamp(QSqlDatabase& db, PackageFile& stamp, qint64 branch)
{
    const Stamp package = PackageStamp(stamp, kBranchExported);
    if (package.number < 0)
        return;
    WriteTransaction tx(db);
    const Stamp applied = ReadStamp(db, kBranchImported, BranchStampName(branch));
    if (applied.number < 0 || (Before(applied, package) && !Before(package, applied)))
        WriteStamp(db, kBranchImported, applied, package.number, package.made, BranchStampName(branch));
    tx.Commit();
}

QString OlderPackage(QSqlDatabase& db, PackageFile& stamp)
{
    const Stamp applied = ReadStamp(db, kImported);
    if (applied.number < 0)
        return QString();
    const Stamp package = PackageStamp(stamp);
    if (!Before(package, applied))
        return QString();
    const QString which = package.number < 0 ? QStringLiteral("是旧版本导出的") : QStringLiteral("（%1）").arg(Made(package));
    return QStringLiteral("没有导入任何数据：此数据包%1，比本店已经导入的总部数据包（%2）旧，导入会把本店的数据改回以前的样子。"
                          "请导入总部最新导出的数据。")
        .arg(which, Made(applied));
}

void KeepPackageStamp(QSqlDatabase& db, PackageFile& stamp)
{
    WriteTransaction tx(db);
    TakeChainKey(db, stamp);
    KeepTakenByHeadOffice(db, stamp);
    const Stamp package = PackageStamp(stamp);
    if (package.number < 0) {
        tx.Commit();
        return;
    }
    const Stamp applied = ReadStamp(db, kImported);
    if (applied.number < 0 || (Before(applied, package) && !Before(package, applied)))
        WriteStamp(db, kImported, applied, package.number, package.made);
    tx.Commit();
}
