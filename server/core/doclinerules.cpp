#include "doclinerules.h"

#include <QHash>
#include <QVariant>

namespace {

struct GoodsKind {
    // -1 for the returns, whose lines carry the returned quantity below 0.
    int direction = 1;
    // The line's amount is the value the books take for what it moves.
    bool amountIsValue = false;
};

const QHash<QString, GoodsKind>& GoodsKinds()
{
    static const QHash<QString, GoodsKind> kinds {
        { QStringLiteral("进货单"), { 1, true } },
        { QStringLiteral("进货退货单"), { -1, true } },
        { QStringLiteral("零售单"), { 1, true } },
        { QStringLiteral("批发单"), { 1, true } },
        { QStringLiteral("销售退货单"), { -1, true } },
        { QStringLiteral("同价调拨单"), { 1, false } },
        { QStringLiteral("变价调拨单"), { 1, true } },
        { QStringLiteral("报损单"), { 1, false } },
        { QStringLiteral("赠送单"), { 1, false } },
        { QStringLiteral("获赠单"), { 1, false } },
        { QStringLiteral("报溢单"), { 1, false } },
        { QStringLiteral("商品调价单"), { 1, false } },
        { QStringLiteral("拆装/生产单"), { 1, false } },
        { QStringLiteral("借出单"), { 1, false } },
        { QStringLiteral("借出还回单"), { 1, false } },
        { QStringLiteral("借转销售单"), { 1, true } },
        { QStringLiteral("借进单"), { 1, false } },
        { QStringLiteral("借进还出单"), { 1, false } },
        { QStringLiteral("借进转进货单"), { 1, true } },
    };
    return kinds;
}

bool Named(const QString& name, const QStringList& subjects)
{
    for (const QString& s : subjects)
        if (name.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Text(const QSqlRecord& r, const char* name) { return r.value(QLatin1String(name)).toString(); }
double Number(const QSqlRecord& r, const char* name) { return r.value(QLatin1String(name)).toDouble(); }

} // namespace

const QStringList& GoodsValueSubjects()
{
    static const QStringList subjects { QStringLiteral("库存商品"), QStringLiteral("借出商品"), QStringLiteral("借进商品") };
    return subjects;
}

QString GoodsValueSubjectRefusal(const RecordRows& rows, qint64 docId, const QStringList& subjects)
{
    for (const QSqlRecord& r : rows(QStringLiteral("select s.name from maincheck m join subject s on s.id=m.subjectid where m.id=?"), { docId })) {
        const QString name = Text(r, "name");
        if (Named(name, subjects))
            return QStringLiteral("科目【%1】只能由商品的进出记帐，请重新选择科目。").arg(name);
    }
    int n = 0;
    for (const QSqlRecord& r : rows(QStringLiteral("select s.name from detailcheck d left join subject s on s.id=d.subjectid "
                                                   "where d.checkid=? order by d.id"),
             { docId })) {
        ++n;
        const QString name = Text(r, "name");
        if (!name.isEmpty() && Named(name, subjects))
            return QStringLiteral("第%1行的科目【%2】只能由商品的进出记帐，请重新选择科目。").arg(n).arg(name);
    }
    return QString();
}

QString GoodsQuantityRefusal(const RecordRows& rows, qint64 docId)
{
    const QList<QSqlRecord> header = rows(QStringLiteral("select djtype from maincheck where id=?"), { docId });
    if (header.isEmpty())
        return QString();
    const auto kind = GoodsKinds().constFind(Text(header.first(), "djtype"));
    if (kind == GoodsKinds().constEnd())
        return QString();
    int n = 0;
    for (const QSqlRecord& r : rows(QStringLiteral("select d.number, d.je, g.name, g.class from detailcheck d "
                                                   "left join goods g on g.id=d.goodsid where d.checkid=? order by d.id"),
             { docId })) {
        ++n;
        // Services keep no stock: what they sell moves no goods.
        if (Text(r, "class").startsWith(QStringLiteral("/服务项目")))
            continue;
        const double quantity = kind->direction * Number(r, "number");
        const QString line = QStringLiteral("第%1行【%2】").arg(n).arg(Text(r, "name"));
        if (quantity < 0)
            return line + QStringLiteral("的数量不允许为负数。");
        if (quantity == 0 && kind->amountIsValue && Number(r, "je") != 0)
            return line + QStringLiteral("的数量为零却有金额，请录入数量。");
    }
    return QString();
}
