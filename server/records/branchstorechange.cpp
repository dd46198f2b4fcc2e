#include "records/branchstorechange.h"
#include "records/exchangemarks.h"

#include "records/Urecord.h"

#include <QSqlQuery>

namespace {
using namespace exchangemarks;

bool HasRow(QSqlDatabase& db, const QString& group, const QString& name)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from systemset where mkey=? and name=? limit 1"), { group, name });
    return q.next();
}

QString StoreName(QSqlDatabase& db, const QString& id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { id.trimmed() });
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? id.trimmed() : name;
}
} // namespace

QString BranchStoreChangeRefusal(QSqlDatabase& db, const QString& mkey, const QString& name, const QString& value)
{
    if (mkey.compare(kBranchExport, Qt::CaseInsensitive) != 0 || name.compare(kBranchStore, Qt::CaseInsensitive) != 0)
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey=? and name=? order by id limit 1"), { kBranchExport, kBranchStore });
    if (!q.next())
        return QString();
    const QString named = q.value(0).toString().trimmed();
    q.finish();
    if (named.isEmpty() || named == value.trimmed())
        return QString();
    // Before its first export head office holds nothing under it.
    if (!HasRow(db, kBranchExport, kPackageNumber))
        return QString();
    return QStringLiteral("本分店已经以“%1”的名义向总部导出过数据，不能再改为“%2”：总部按“%1”收存本店的单据，"
                          "改了以后本店已导出的单据会被当作别的分店的，本店的数据包总部也不再接收。"
                          "如果本店确实换成了别的仓库，请与总部联系。")
        .arg(StoreName(db, named), StoreName(db, value));
}
