#include "lostrecords.h"
#include "records/exchangemarks.h"

#include "records/Urecord.h"
#include "records/siteranges.h"

#include <QSqlQuery>

namespace {
// The last id head office's counter of a table gave.
qint64 LastGiven(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey='标识' and name=?"), { table });
    bool ok = false;
    const qint64 last = q.next() ? q.value(0).toString().trimmed().toLongLong(&ok) : -1;
    return ok ? last : -1;
}

bool Holds(QSqlDatabase& db, const QString& table, qint64 id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from %1 where id=?").arg(table), { id });
    return q.next();
}

// A package's settings value under the branch's import of head office's
// packages ("" when none).
QString TakenInValue(PackageFile& settings, const QString& name)
{
    if (!settings.IsOpen())
        return QString();
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { exchangemarks::kTakenIn, name });
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("f_value")).toString().trimmed();
}

// The store row of the package under that id; empty when it carries none,
// or when head office never gave that id.
QSqlRecord GivenStore(QSqlDatabase& db, PackageFile& stores, qint64 id)
{
    if (!stores.IsOpen() || id <= 0 || id >= siteranges::kRangesFrom || id > LastGiven(db, QStringLiteral("store")))
        return QSqlRecord();
    const QList<QSqlRecord> rows = stores.Rows(QStringLiteral("id=?"), { id });
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}
} // namespace

bool LostBranchStore(QSqlDatabase& db, PackageFile& settings, PackageFile& stores, qint64* store, QString* number)
{
    if (!settings.IsOpen())
        return false;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { exchangemarks::kBranchExport, exchangemarks::kBranchStore });
    if (rows.isEmpty())
        return false;
    bool ok = false;
    const qint64 named = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    if (!ok || Holds(db, QStringLiteral("store"), named))
        return false;
    const QSqlRecord row = GivenStore(db, stores, named);
    if (row.isEmpty())
        return false;
    *store = named;
    *number = row.value(QStringLiteral("number")).toString().trimmed();
    if (number->isEmpty())
        *number = QString::number(named);
    return true;
}

QStringList TakeBackLostRecords(QSqlDatabase& db, PackageFile& goods, PackageFile& stores, PackageFile& settings, qint64 branch)
{
    QStringList reply;
    if (!Holds(db, QStringLiteral("store"), branch)) {
        const QSqlRecord store = GivenStore(db, stores, branch);
        if (!store.isEmpty()) {
            RecordRow row(db, QStringLiteral("store"));
            CopyPackageRow(row, store, {}, false, false);
            row.Insert();
            reply << QStringLiteral("分店仓库%1本处恢复数据后已没有，已按分店的数据重新录入。")
                         .arg(RecordLabel(store.value(QStringLiteral("number")), store.value(QStringLiteral("name"))));
        }
    }
    if (!goods.IsOpen())
        return reply;
    // Head office's goods the branch took in (at or below its mark, and not
    // its own list of items it entered under head office's ids) that head
    // office gave and no longer holds.
    bool ok = false;
    const qint64 mark = TakenInValue(settings, exchangemarks::kLastGoods).toLongLong(&ok);
    if (!ok)
        return reply;
    const QStringList own = TakenInValue(settings, exchangemarks::OwnRecordsName(QStringLiteral("商品"))).remove(QLatin1Char(' ')).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const qint64 last = LastGiven(db, QStringLiteral("goods"));
    for (const QSqlRecord& item : goods.Rows(QStringLiteral("id>0 and id<=? and id<=? and id<?"), { mark, last, siteranges::kRangesFrom })) {
        const qint64 id = item.value(QStringLiteral("id")).toLongLong();
        if (own.contains(QString::number(id)) || Holds(db, QStringLiteral("goods"), id))
            continue;
        RecordRow row(db, QStringLiteral("goods"));
        CopyPackageRow(row, item, {}, false, false);
        row.Insert();
        reply << QStringLiteral("商品%1本处恢复数据后已没有，已按分店的数据重新录入（标识%2）。")
                     .arg(RecordLabel(item.value(QStringLiteral("number")), item.value(QStringLiteral("name"))))
                     .arg(id);
    }
    return reply;
}
