#include "records/doclinerules.h"

#include "cents.h"
#include "numtext.h"

#include <QHash>
#include <QVariant>
#include <cfloat>
#include <cmath>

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

// The first subject of subjects named by the header's account or a line,
// refused with what moves it.
QString NamedSubjectRefusal(const QString& headerSubject, const QList<RuledLine>& lines, const QStringList& subjects, const QString& movedBy)
{
    const QString tail = QStringLiteral("只能由") + movedBy + QStringLiteral("记帐，请重新选择科目。");
    if (!headerSubject.isEmpty() && NamesSubject(headerSubject, subjects))
        return QStringLiteral("科目【%1】").arg(headerSubject) + tail;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& name = lines.at(i).subjectName;
        if (!name.isEmpty() && NamesSubject(name, subjects))
            return QStringLiteral("第%1行的科目【%2】").arg(i + 1).arg(name) + tail;
    }
    return QString();
}

} // namespace

// A stored discount factor: NULL or an empty text is none (1).
double StoredDiscount(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty())
        return 1;
    bool ok = false;
    const double zk = v.toDouble(&ok);
    return ok ? zk : std::nan("");
}

QList<RuledLine> ReadRuledLines(const RecordRows& rows, qint64 docId)
{
    QList<RuledLine> lines;
    for (const DirectRow& r : rows(QStringLiteral("select d.number, d.je, g.name as goodsname, g.class as goodsclass, s.name as subjectname, "
                                                   "d.goodsid, g.id is not null as goodsfound, d.subjectid, s.id is not null as subjectfound, d.debit, d.lender, "
                                                   "d.price, d.zk "
                                                   "from detailcheck d left join goods g on g.id=d.goodsid "
                                                   "left join subject s on s.id=d.subjectid where d.checkid=? order by d.id"),
             { docId })) {
        lines.append({ r.value(0).toDouble(), r.value(1).toDouble(), r.value(11).toDouble(), r.value(9).toDouble(), r.value(10).toDouble(),
                       r.value(2).toString(), r.value(3).toString(), r.value(4).toString(), r.value(5), r.value(6).toInt() != 0, r.value(7),
                       r.value(8).toInt() != 0 });
        lines.last().zk = StoredDiscount(r.value(12));
    }
    return lines;
}

QString GoodsValueSubjectRefusal(const QString& headerSubject, const QList<RuledLine>& lines, const QStringList& subjects)
{
    return NamedSubjectRefusal(headerSubject, lines, subjects, QStringLiteral("商品的进出"));
}

QString CounterpartSubjectRefusal(const QString& headerSubject, const QList<RuledLine>& lines)
{
    return NamedSubjectRefusal(headerSubject, lines, CounterpartSubjects(), QStringLiteral("往来客商的应收应付款"));
}

bool WholeCents(double amount)
{
    // A figure past what a double holds is not a fraction of a cent: the
    // range check refuses it in its own words.
    if (!std::isfinite(amount) || std::fabs(amount) >= 9e16)
        return true;
    return ExactCents(amount).has_value();
}

QString DocumentTotalRefusal(const QString& djtype, const QList<RuledLine>& lines)
{
    const bool voucher = djtype == QStringLiteral("会计凭证");
    const auto kind = GoodsKinds().constFind(djtype);
    // A goods line whose amount the books take as its value is money owed
    // or paid as much as a money line is.
    const bool goodsValued = kind != GoodsKinds().constEnd() && kind->amountIsValue;
    for (int i = 0; i < lines.size(); ++i) {
        const RuledLine& l = lines.at(i);
        if (!voucher && !goodsValued && (l.subjectid.isNull() || l.subjectid.toLongLong() == 0))
            continue; // a goods line: its amount is its quantity's
        for (const double amount : voucher ? QList<double> { l.debit, l.lender } : QList<double> { l.je })
            if (!WholeCents(amount))
                return QStringLiteral("第%1行的金额【%2】不是整分的金额，金额只能录入到分。").arg(i + 1).arg(NumberText(amount));
    }
    if (voucher) {
        // Summed in line order in extended precision, as posting sums its
        // journal, and compared in whole cents.
        long double debits = 0, credits = 0;
        for (const RuledLine& l : lines) {
            debits += l.debit;
            credits += l.lender;
        }
        const long long debitCents = std::llround(static_cast<double>(debits * 100)), creditCents = std::llround(static_cast<double>(credits * 100));
        if (debitCents == 0 && creditCents == 0 && !lines.isEmpty())
            return QStringLiteral("借方合计与贷方合计都为零，请录入金额。");
        if (debitCents == creditCents)
            return QString();
        return QStringLiteral("借方合计【%1】与贷方合计【%2】不等，请检查。").arg(NumberText(debits), NumberText(credits));
    }
    const bool receipt = djtype == QStringLiteral("收款单");
    if ((!receipt && djtype != QStringLiteral("付款单")) || lines.isEmpty())
        return QString();
    // The lines' total as posting takes it: je summed in line order.
    long double total = 0;
    for (const RuledLine& l : lines)
        total += l.je;
    if (total > 0)
        return QString();
    return receipt ? QStringLiteral("收款金额必须大于零。") : QStringLiteral("付款金额必须大于零。");
}

QString HeaderMoneyRefusal(double deal, double paid)
{
    if (!WholeCents(deal))
        return QStringLiteral("成交金额【%1】不是整分的金额，金额只能录入到分。").arg(NumberText(deal));
    if (!WholeCents(paid))
        return QStringLiteral("实收金额【%1】不是整分的金额，金额只能录入到分。").arg(NumberText(paid));
    return QString();
}

QString SelfTransferRefusal(const QString& djtype, qint64 headerSubjectId, const QString& headerSubject, const QList<RuledLine>& lines)
{
    if (djtype != QStringLiteral("提现/存现/转帐单") || headerSubjectId == 0)
        return QString();
    for (int i = 0; i < lines.size(); ++i) {
        const RuledLine& l = lines.at(i);
        if (l.subjectid.isNull() || l.subjectid.toLongLong() != headerSubjectId)
            continue;
        const QString name = l.subjectName.isEmpty() ? headerSubject : l.subjectName;
        return QStringLiteral("第%1行转入的帐户【%2】就是转出的帐户，同一个帐户之间不能提现、存现或转帐，请重新选择帐户。").arg(i + 1).arg(name);
    }
    return QString();
}

bool HasLineDiscount(const QString& djtype)
{
    static const QStringList kinds { QStringLiteral("零售单"), QStringLiteral("批发单"), QStringLiteral("销售退货单"),
        QStringLiteral("借转销售单"), QStringLiteral("销售订单"), QStringLiteral("零售订单") };
    return kinds.contains(djtype);
}

QString LineDiscountRefusal(const QString& djtype, const QList<RuledLine>& lines)
{
    if (!HasLineDiscount(djtype))
        return QString();
    for (int i = 0; i < lines.size(); ++i) {
        const double zk = lines.at(i).zk;
        if (zk > 0 && zk <= 1)
            continue;
        return QStringLiteral("第%1行【%2】的折扣【%3】不正确，折扣必须大于0且不大于1（八五折录入0.85）。")
            .arg(i + 1)
            .arg(lines.at(i).goodsName, std::isfinite(zk) ? NumberText(zk) : QStringLiteral("?"));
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
        const QString line = QStringLiteral("第%1行【%2】").arg(i + 1).arg(l.goodsName);
        if (l.price < 0)
            return line + QStringLiteral("的价格不允许为负数。");
        // Services keep no stock: what they sell moves no goods.
        if (l.goodsClass.startsWith(QStringLiteral("/服务项目")))
            continue;
        const double quantity = kind->direction * l.number;
        if (quantity < 0)
            return line + QStringLiteral("的数量不允许为负数。");
        if (quantity == 0 && kind->amountIsValue && l.je != 0)
            return line + QStringLiteral("的数量为零却有金额，请录入数量。");
    }
    return QString();
}
