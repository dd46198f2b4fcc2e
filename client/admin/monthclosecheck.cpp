// What the month close says before it closes: which days it takes, and what
// of those days could no longer be audited or reversed afterwards.
#include "monthclosecheck.h"

#include "numtext.h"
#include "shell/clientdataset.h"
#include "sqltext.h"

#include <QDate>
#include <QStringList>

namespace MonthCloseCheck {

namespace {

// At most this many lines of a group are named; the rest are counted.
constexpr int kShownLines = 20;

// Parses a yyyy-MM-dd day and gives the next one, so a month's last day gives the first day of the
// next month. A day that does not parse gives an empty string.
QString NextDay(const QString& day)
{
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// An empty group adds nothing, not even its heading. With 25 lines, 20 are shown and then a line
// that counts all 25, not only the 5 that are hidden.
void AddGroup(QStringList& out, const QString& heading, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    out << heading;
    for (int i = 0; i < lines.size() && i < kShownLines; ++i)
        out << QStringLiteral("  ") + lines.at(i);
    if (lines.size() > kShownLines)
        out << QStringLiteral("  ……共%1张").arg(lines.size());
}

} // namespace

QString Notice() { return QStringLiteral("【注：月结存后，日期在本月结束日期及以前（含结束日期当天）的单据将不能再审核或红字反冲。】"); }

// When `end` does not parse, NextDay is empty and the clause naming the first date allowed for new
// documents is dropped; the rest of the question stays.
QString Confirmation(const QString& end)
{
    const QString next = NextDay(end);
    return QStringLiteral("月结存后，日期在") + end + QStringLiteral("及以前（含当天）的单据将不能再审核或红字反冲，")
        + (next.isEmpty() ? QString() : QStringLiteral("新增加的单据须使用") + next + QStringLiteral("及以后的日期，"))
        + QStringLiteral("是否真的进行月结存？");
}

// Runs two statements on `ds`, closing it before each one and after the last. Both bounds of the
// period are inclusive and are compared against m.rq as quoted text.
QString LeftBehind(ClientDataSet& ds, const QString& from, const QString& end)
{
    const QString period = QStringLiteral(" and m.rq>=") + SqlQuote(from) + QStringLiteral(" and m.rq<=") + SqlQuote(end);
    // Templates and orders are never booked, so the close takes nothing of them.
    const QString booked = QStringLiteral(" and m.djtype not like '%模板' and m.djtype not like '%订单'");
    QStringList drafts, cards;
    ds.Close();
    // Drafts are the documents with ifcheck 'false', listed by date and then id so the shown lines
    // follow the calendar.
    ds.Open(QStringLiteral("select m.djtype as djtype, m.number as number, m.rq as rq from maincheck m where m.ifcheck='false'") + period + booked
        + QStringLiteral(" order by m.rq, m.id"));
    for (int r = 0; r < ds.RecordCount(); ++r)
        drafts << ds.Text(r, QStringLiteral("rq")) + QLatin1Char(' ') + ds.Text(r, QStringLiteral("djtype")) + QStringLiteral("【")
                + ds.Text(r, QStringLiteral("number")) + QStringLiteral("】");
    ds.Close();
    // For each audited document, spent is its summed jsmoney minus its summed zjmoney over the
    // joined card rows. For example, 100 less 30 lists the document with 70; only results above
    // 0.005 are listed, so rounding remainders drop out.
    ds.Open(QStringLiteral("select m.djtype as djtype, m.number as number, m.rq as rq, total(c.jsmoney)-total(c.zjmoney) as spent"
                           " from maincheck m join cardinout c on c.checkid=m.id where m.ifcheck='true'")
        + period + booked + QStringLiteral(" group by m.id, m.djtype, m.number, m.rq having total(c.jsmoney)-total(c.zjmoney)>0.005 order by m.rq, m.id"));
    for (int r = 0; r < ds.RecordCount(); ++r)
        cards << ds.Text(r, QStringLiteral("rq")) + QLatin1Char(' ') + ds.Text(r, QStringLiteral("djtype")) + QStringLiteral("【")
                + ds.Text(r, QStringLiteral("number")) + QStringLiteral("】储值卡消费 ") + NumberText(ds.Value(r, QStringLiteral("spent")).toDouble());
    ds.Close();
    QStringList out;
    AddGroup(out, QStringLiteral("以下草稿的日期在本月内，月结存后将不能再审核（须改为以后的日期才能审核）："), drafts);
    AddGroup(out, QStringLiteral("以下单据的日期在本月内并有储值卡消费，月结存后将不能再红字反冲（储值卡消费不能再退回）："), cards);
    // An empty string tells the caller that there is nothing to confirm beyond Confirmation.
    if (out.isEmpty())
        return QString();
    return out.join(QLatin1Char('\n')) + QStringLiteral("\n是否仍然进行月结存？");
}

} // namespace MonthCloseCheck
