/*
 * Moves the goods a branch numbered itself into head office. OwnGoodsRange turns the kept site
 * number into that branch's own id range. TakeBranchGoods reads only the package rows inside the
 * sending branch's range, updates the items head office already has, and inserts the rest, adding
 * stock rows in every store, all inside one write transaction.
 */
#include "branchgoods.h"
#include "records/exchangemarks.h"
#include "records/siteranges.h"

#include <QSqlQuery>

QPair<qint64, qint64> OwnGoodsRange(QSqlDatabase& db)
{
    const qint64 site = siteranges::KeptSite(db);
    // With no site kept, this returns {0, -1}; low is above high, so a "between" over it selects
    // no ids.
    if (site < 0)
        return { 0, -1 };
    const siteranges::Range range = siteranges::OfSite(site);
    return { range.low, range.high };
}

QStringList TakeBranchGoods(QSqlDatabase& db, PackageFile& goods, qint64 branch)
{
    QStringList added;
    if (!goods.IsOpen() || branch < 0)
        return added;
    // The range comes from the site that head office records for this store, not from the store id
    // itself, so only ids that branch numbered are read.
    const siteranges::Range range = siteranges::OfSite(siteranges::SiteOfBranch(db, branch));
    const QList<QSqlRecord> rows = goods.Rows(QStringLiteral("id between ? and ?"), { range.low, range.high });
    if (rows.isEmpty())
        return added;
    QSqlQuery q = RunSql(db, QStringLiteral("select name from store where id=?"), { branch });
    // When no store has this id, the reply lines name the branch by its id written as text.
    const QString branchName = q.next() ? q.value(0).toString() : QString::number(branch);
    q.finish();
    QList<qint64> stores;
    // The store list is read once, before the transaction, and each new item gets a stock row in
    // every store on it.
    q = RunSql(db, QStringLiteral("select id from store order by id"));
    while (q.next())
        stores << q.value(0).toLongLong();
    q.finish();
    WriteTransaction tx(db);
    for (const QSqlRecord& item : rows) {
        const qint64 id = item.value(QStringLiteral("id")).toLongLong();
        RecordRow row(db, QStringLiteral("goods"));
        // An item head office already has keeps its id and gets no stock rows and no reply line.
        // Only new items are reported.
        if (row.Load(id)) {
            CopyPackageRow(row, item, { QStringLiteral("id") }, true, false);
            row.Update();
            continue;
        }
        RecordRow fresh(db, QStringLiteral("goods"));
        CopyPackageRow(fresh, item, {}, false, false);
        fresh.Set(QStringLiteral("id"), id);
        fresh.Insert();
        // Services keep no stock, as when the record editor adds a store.
        if (!item.value(QStringLiteral("class")).toString().startsWith(QStringLiteral("/服务项目")) && !stores.isEmpty()) {
            QList<QPair<qint64, qint64>> stockRows;
            for (const qint64 store : std::as_const(stores))
                stockRows.append({ store, id });
            InsertStockRows(db, stockRows);
        }
        added << QStringLiteral("分店“%1”自己录入的商品“%2”已录入总部。")
                     .arg(branchName, RecordLabel(item.value(QStringLiteral("number")), item.value(QStringLiteral("name"))));
    }
    // Goods and stock rows of the whole package are committed together, after the last item.
    tx.Commit();
    return added;
}
