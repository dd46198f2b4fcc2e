// Customers travel between the sites of a chain by their numbers. Two
// sites that number with the same prefixes give the same number to different
// people, and merging by number would book one person's money on the other:
// a package customer whose number a customer of another name holds here is
// refused, and a branch numbers its customers with prefixes of its own.
#include "exchange.h"
#include "exchangecustomers.h"
#include "exchangemarks.h"

#include <QSqlQuery>

namespace {

// The customer kinds of the numbering and the prefixes a new set ships
// with ("自动编号配置").
struct Shipped {
    QString kind;
    QString prefix;
};

const QList<Shipped>& ShippedPrefixes()
{
    static const QList<Shipped> prefixes { { QStringLiteral("零售客户"), QStringLiteral("LS") },
                                           { QStringLiteral("批发客户"), QStringLiteral("PF") },
                                           { QStringLiteral("供货商"), QStringLiteral("GH") } };
    return prefixes;
}
} // namespace

QString CustomersOfOtherPeople(QSqlDatabase& db, PackageFile& customers)
{
    if (!customers.IsOpen())
        return QString();
    AttachedPackage attached(db, customers.Path(), QStringLiteral("pkpeople"));
    QSqlQuery q = RunSql(db, QStringLiteral("select p.number, p.name, c.name from pkpeople.customer p join main.customer c "
                                            "on lower(trim(c.number))=lower(trim(p.number)) "
                                            "where trim(coalesce(p.number, ''))<>'' and trim(coalesce(c.name, ''))<>trim(coalesce(p.name, '')) "
                                            "group by p.rowid order by p.rowid"));
    QStringList named;
    int count = 0;
    while (q.next())
        if (++count <= kRefusalNamesAtMost)
            named << QStringLiteral("编号“%1”：数据包中的“%2”，本店的“%3”")
                         .arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
    q.finish();
    return PackageRefusal(QStringLiteral("没有导入任何数据：数据包中的往来客商与本店的往来客商编号相同而名称不同，"
            "按编号合并会把一个人的往来款算到另一个人身上："),
        named, count, QStringLiteral("个客商"),
        QStringLiteral("总部和每个分店的客商编号要用各自的前缀（自动编号配置）：请给其中一方的客商改用本店自己的编号；"
            "如果是同一个客商，请把两处的名称改成一致。然后重新导出数据。"));
}

void BranchNumbering(QSqlDatabase& db)
{
    // The branch is known by the store it named for its exports.
    QSqlQuery q = RunSql(db, QStringLiteral("select s.id, trim(coalesce(s.number, '')) from systemset m join store s "
                                            "on s.id=cast(trim(m.f_value) as integer) where m.mkey=? and m.name=? and trim(m.f_value)<>''"),
                         { exchangemarks::kBranchExport, exchangemarks::kBranchStore });
    if (!q.next())
        return;
    const QString branch = q.value(1).toString().isEmpty() ? q.value(0).toString() : q.value(1).toString();
    q.finish();
    WriteTransaction tx(db);
    for (const Shipped& shipped : ShippedPrefixes())
        RunSql(db, QStringLiteral("update systemset set f_value=? where mkey=? and name=? and f_value=?"),
               { shipped.prefix + branch, QStringLiteral("自动编号配置"), shipped.kind + QStringLiteral("自动编号前缀"), shipped.prefix });
    tx.Commit();
}
