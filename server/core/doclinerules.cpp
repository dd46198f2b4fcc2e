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

// The kinds whose lines move goods. The cost adjustment is none of them: it
// moves no quantity, its line names the share of a row it values anew (a
// line of no quantity sets the value of a row that holds none, and the
// adjustment drafts of a row in negative stock name all of it).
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

} // namespace

QList<RuledLine> ReadRuledLines(const RecordRows& rows, qint64 docId)
{
    QList<RuledLine> lines;
    for (const QSqlRecord& r : rows(QStringLiteral("select d.number, d.je, g.name as goodsname, g.class as goodsclass, s.name as subjectname, "
                                                   "d.goodsid, g.id is not null as goodsfound, d.subjectid, s.id is not null as subjectfound "
                                                   "from detailcheck d left join goods g on g.id=d.goodsid "
                                                   "left join subject s on s.id=d.subjectid where d.checkid=? order by d.id"),
             { docId }))
        lines.append({ r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                       r.value(5), r.value(6).toInt() != 0, r.value(7), r.value(8).toInt() != 0 });
    return lines;
}

const QStringList& GoodsValueSubjects()
{
    static const QStringList subjects { QStringLiteral("库存商品"), QStringLiteral("借出商品"), QStringLiteral("借进商品") };
    return subjects;
}

QString GoodsValueSubjectRefusal(const QString& headerSubject, const QList<RuledLine>& lines, const QStringList& subjects)
{
    if (!headerSubject.isEmpty() && Named(headerSubject, subjects))
        return QStringLiteral("科目【%1】只能由商品的进出记帐，请重新选择科目。").arg(headerSubject);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& name = lines.at(i).subjectName;
        if (!name.isEmpty() && Named(name, subjects))
            return QStringLiteral("第%1行的科目【%2】只能由商品的进出记帐，请重新选择科目。").arg(i + 1).arg(name);
    }
    return QString();
}

QString GoodsQuantityRefusal(const QString& djtype, const QList<RuledLine>& lines)
{
    const auto kind = GoodsKinds().constFind(djtype);
    if (kind == GoodsKinds().constEnd())
        return QString();
    for (int i = 0; i < lines.size(); ++i) {
        const RuledLine& l = lines.at(i);
        // Services keep no stock: what they sell moves no goods.
        if (l.goodsClass.startsWith(QStringLiteral("/服务项目")))
            continue;
        const double quantity = kind->direction * l.number;
        const QString line = QStringLiteral("第%1行【%2】").arg(i + 1).arg(l.goodsName);
        if (quantity < 0)
            return line + QStringLiteral("的数量不允许为负数。");
        if (quantity == 0 && kind->amountIsValue && l.je != 0)
            return line + QStringLiteral("的数量为零却有金额，请录入数量。");
    }
    return QString();
}
