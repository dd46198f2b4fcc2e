// Goods keep the head office's ids at a branch, so a goods item a branch
// adds itself takes an id that head office gives to another item sooner or
// later. Merging that item by id would give the branch's stock, loans and
// sales of its own item to the other one; such a package is refused.
//
// A branch tells its copies of head-office goods from the items it added by
// the highest goods id it has taken in from head office: every id a branch
// gives lies above all the ids it holds, so an item above that mark is the
// branch's own. Numbers tell nothing there: both sites count goods numbers
// from the same shipped counter, and an item the branch added gets the
// number head office gives to its next one.
#include "exchange.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
const QString kGroup = QStringLiteral("导入总部的数据");
const QString kTakenIn = QStringLiteral("最后一个商品的标识");
// The refusal names this many goods items at most.
constexpr int kNamedAtMost = 10;

// The systemset row of the mark (0 when there is none) and its value: -1
// when the set has not kept one yet (made before the mark was kept, or
// restored from a head-office backup) or it is no whole number.
struct Mark {
    qint64 row = 0;
    qint64 value = -1;
};

Mark ReadMark(QSqlDatabase& db)
{
    Mark mark;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_value from systemset where mkey=? and name=?"), { kGroup, kTakenIn });
    if (!q.next())
        return mark;
    mark.row = q.value(0).toLongLong();
    bool ok = false;
    const qint64 value = q.value(1).toString().trimmed().toLongLong(&ok);
    if (ok && value >= 0)
        mark.value = value;
    return mark;
}

QString Label(const QVariant& number, const QVariant& name)
{
    QStringList parts;
    for (const QVariant& part : { number, name })
        if (!part.toString().trimmed().isEmpty())
            parts << part.toString().trimmed();
    return parts.join(QLatin1Char(' '));
}
} // namespace

QString GoodsOfOtherItems(QSqlDatabase& db, PackageFile& goods)
{
    const qint64 mark = ReadMark(db).value;
    const bool marked = mark >= 0;
    // Above the mark an item is the branch's own: the package's row is the
    // same item only when head office entered it under the same number and
    // name. Without a mark a copy keeps its number or its name, whichever
    // head office did not change.
    const QString numbers = QStringLiteral("lower(trim(coalesce(p.number, '')))=lower(trim(coalesce(g.number, '')))");
    const QString names = QStringLiteral("trim(coalesce(p.name, ''))=trim(coalesce(g.name, ''))");
    const QString same = numbers + (marked ? QStringLiteral(" and ") : QStringLiteral(" or ")) + names;
    AttachedPackage attached(db, goods.Path(), QStringLiteral("pkgoods"));
    QSqlQuery q = RunSql(
        db,
        QStringLiteral(
            "select g.number, g.name, p.number, p.name from pkgoods.goods p join main.goods g on g.id=p.id where g.id>? and not (%1) "
            "and (exists (select 1 from main.storegoods s where s.goodsid=g.id "
            "and (s.kcnumber<>0 or s.kcmoney<>0 or s.qckcnumber<>0 or s.qckcmoney<>0)) "
            "or exists (select 1 from main.goodsinout l where l.goodsid=g.id and (l.jcnumber<>0 or l.jcmoney<>0 or l.jjnumber<>0 "
            "or l.jjmoney<>0 or l.qcjcnumber<>0 or l.qcjcmoney<>0 or l.qcjjnumber<>0 or l.qcjjmoney<>0)) "
            "or exists (select 1 from main.detailcheck d where d.goodsid=g.id)) order by g.id")
            .arg(same),
        { std::max<qint64>(mark, 0) });
    QStringList named;
    int count = 0;
    while (q.next()) {
        if (++count <= kNamedAtMost)
            named << QStringLiteral("本分店的“%1”，总部的“%2”").arg(Label(q.value(0), q.value(1)), Label(q.value(2), q.value(3)));
    }
    q.finish();
    if (count == 0)
        return QString();
    if (count > kNamedAtMost)
        named << QStringLiteral("……共%1个商品").arg(count);
    return QStringList { QStringLiteral("没有导入任何数据：总部数据包中的商品与本分店自己录入的商品用了同一个标识，"
                                        "而本分店已有这些商品的库存、借进借出或单据，导入会把它们算到总部的另一个商品上："),
                         named.join(QLatin1Char('\n')),
                         QStringLiteral("商品只能在总部录入：请把本分店自己录入的这些商品交给总部录入，并与总部联系处理这些标识相同的商品。") }
        .join(QLatin1Char('\n'));
}

void MarkGoodsTakenIn(QSqlDatabase& db, const QString& alias)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select max(id) from %1.goods").arg(alias));
    const bool any = q.next() && !q.isNull(0);
    const qint64 highest = any ? q.value(0).toLongLong() : 0;
    q.finish();
    if (!any)
        return;
    const Mark mark = ReadMark(db);
    if (mark.row == 0)
        RunSql(db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { NewSystemsetId(db), kGroup, kTakenIn, QString::number(highest) });
    else if (mark.value < highest)
        RunSql(db, QStringLiteral("update systemset set f_value=? where id=?"), { QString::number(highest), mark.row });
}
