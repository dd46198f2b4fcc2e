/*
 * Builds the SQL pieces of the receivable and payable reconciliations and sorts each document's
 * figures into staged columns. Head starts the select and the definition supplies the middle. Tail
 * then closes the definition's open join and adds the partner class test and the customer filters.
 * BroughtForward is a separate select per partner, and BroughtForwardOf combines its opening, zj
 * and js. Amounts places each maincheck row's figures into columns named in Columns, and
 * DisplayGroup groups the staged rows for display.
 */
#include "reports/computed/reconcile.h"

#include "sqllike.h"
#include "sqltext.h"

namespace Reconcile {
namespace {
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QString Like(const QString& value)
{
    // Every filter value goes through SqlContains before it reaches the statement.
    return SqlContains(value);
}

QString Partners(bool receivable)
{
    // Receivable takes two customer class prefixes joined by or and kept in parentheses so the
    // filters added after it apply to both; payable takes one.
    return receivable ? S("(customer.class like '/零售客户%' or customer.class like '/批发客户%')") : S("customer.class like '/供货商%'");
}

QString FilterText(const Filters& f)
{
    QString out;
    const QList<QPair<const char*, QString>> parts { { "customer.number", f.number }, { "customer.name", f.name }, { "customer.class", f.cls },
                                                     { "customer.spelling", f.spelling } };
    // Only non-empty filters add a condition, each joined by and; with all four empty the tail
    // ends at the class test.
    for (const auto& [column, value] : parts)
        if (!value.isEmpty())
            out += QStringLiteral(" and ") + QLatin1String(column) + QStringLiteral(" like ") + Like(value);
    return out;
}
} // namespace

QString Head(bool receivable)
{
    // Only the receivable select carries ysuplimit, which matches the extra column in Columns and
    // in DisplayGroup. sum(detailcheck.je) becomes hjje, the detail total that Amounts reads for
    // receipts, payments and balance increase or decrease documents.
    return QStringLiteral("select customer.id as id,customer.number as customernumber,customer.name as customername,")
           + (receivable ? QStringLiteral("customer.ysuplimit as ysuplimit,") : QString())
           + QStringLiteral("maincheck.djtype as djtype,maincheck.cjmoney as cjmoney,maincheck.sfmoney as sfmoney,sum(detailcheck.je) as hjje,"
                            "maincheck.increase as increase,maincheck.decrease as decrease");
}

QString Tail(bool receivable, const Filters& f)
{
    // The leading ')' closes what the definition leaves open, so this text must come right after
    // the definition's from part.
    return QStringLiteral(") left outer join detailcheck on (maincheck.id=detailcheck.checkid) where ") + Partners(receivable) + FilterText(f);
}

QString BroughtForward(bool receivable, const QString& start, const Filters& f)
{
    // The checked, not rolled back and date tests sit in the outer join's on clause. A partner
    // with no such documents therefore still gets a row, with NULL zj and js.
    return QStringLiteral("select customer.id as id,customer.") + (receivable ? QStringLiteral("qcysmoney") : QStringLiteral("qcyfmoney"))
           + QStringLiteral(" as opening,sum(maincheck.increase) as zj,sum(maincheck.decrease) as js"
                            " from customer left outer join maincheck on (maincheck.customerid=customer.id and maincheck.ifcheck='true'"
                            " and maincheck.ifrollback='false'")
           + (start.isEmpty() ? QStringLiteral(" and maincheck.rq='truth'") : QStringLiteral(" and maincheck.rq<") + SqlQuote(start))
           + QStringLiteral(") where ") + Partners(receivable) + FilterText(f) + QStringLiteral(" group by customer.id,customer.")
           + (receivable ? QStringLiteral("qcysmoney") : QStringLiteral("qcyfmoney"));
}

// Both sides combine the same way: opening 100, increase 30, decrease 10 gives 120.
double BroughtForwardOf(bool, double opening, double increase, double decrease) { return opening + increase - decrease; }

QStringList Columns(bool receivable)
{
    // Apart from the three identity columns and ysuplimit, cqysye and cqyfye, the names here are
    // the keys Amounts answers with.
    if (receivable)
        return { "id INTEGER", "customernumber TEXT", "customername TEXT", "ysuplimit REAL", "cqysye REAL", "bqls REAL", "bqpf REAL",
                 "jzxs REAL", "bqth REAL", "bqhk REAL", "bqfk REAL", "tzzj REAL", "tzjs REAL" };
    return { "id INTEGER", "customernumber TEXT", "customername TEXT", "cqyfye REAL", "bqjh REAL", "jzjh REAL", "bqth REAL", "bqfk REAL",
             "bqsk REAL", "tzzj REAL", "tzjs REAL" };
}

QHash<QString, double> Amounts(bool receivable, const QString& t, double cj, double sf, double hjje, double increase, double decrease)
{
    // Any other document that moved the partner's balance (other income on
    // credit, an expense owed, a payable raised for a customer...) counts as
    // an adjustment, by what it moved, so the closing balance is the
    // partner's own.
    const QHash<QString, double> adjustment = increase == 0 && decrease == 0
        ? QHash<QString, double> {}
        : QHash<QString, double> { { "tzzj", increase }, { "tzjs", decrease } };
    // Sales documents put cjmoney in their own column and sfmoney in bqhk. For example, a 批发单 with
    // cjmoney 500 and sfmoney 200 gives bqpf 500 and bqhk 200. A sales return uses bqth and bqfk
    // instead.
    if (receivable) {
        if (t == S("零售单"))
            return { { "bqls", cj }, { "bqhk", sf } };
        if (t == S("批发单"))
            return { { "bqpf", cj }, { "bqhk", sf } };
        if (t == S("借转销售单"))
            return { { "jzxs", cj }, { "bqhk", sf } };
        if (t == S("销售退货单"))
            return { { "bqth", cj }, { "bqfk", sf } };
        if (t == S("收款单"))
            return { { "bqhk", hjje } };
        if (t == S("付款单"))
            return { { "bqfk", hjje } };
        if (t == S("应收款增加单"))
            return { { "tzzj", hjje } };
        if (t == S("应收款减少单"))
            return { { "tzjs", hjje } };
        // An unlisted type with increase and decrease both zero answers an empty hash and stages
        // nothing.
        return adjustment;
    }
    // The payable side mirrors the receivable one: purchases fill their own column and bqfk, and a
    // purchase return fills bqth and bqsk.
    if (t == S("进货单"))
        return { { "bqjh", cj }, { "bqfk", sf } };
    if (t == S("借进转进货单"))
        return { { "jzjh", cj }, { "bqfk", sf } };
    if (t == S("进货退货单"))
        return { { "bqth", cj }, { "bqsk", sf } };
    if (t == S("付款单"))
        return { { "bqfk", hjje } };
    if (t == S("收款单"))
        return { { "bqsk", hjje } };
    if (t == S("应付款增加单"))
        return { { "tzzj", hjje } };
    if (t == S("应付款减少单"))
        return { { "tzjs", hjje } };
    return adjustment;
}

QString DisplayGroup(bool receivable)
{
    // The group keys follow Head, so ysuplimit is grouped only where it was selected.
    return receivable ? QStringLiteral(" group by id,customernumber,customername,ysuplimit") : QStringLiteral(" group by id,customernumber,customername");
}

} // namespace Reconcile
