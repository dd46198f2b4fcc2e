/*
 * Builds the reminder reports as ReminderReport values: the report window to open, an optional
 * preset and an optional condition text, which Fields turns into the window's fields. The
 * date-based reminders quote the business date b, given as "yyyy-MM-dd", into their condition. The
 * birthday and affairs reminders first move that date forward by daysAhead. The birthday reminder
 * also adds a lunar date and, when a member level is given, a level condition built from the fixed
 * ladder.
 */
#include "reminders.h"

#include "textfuncs.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

QString DaysAfter(const QString& date, int days)
{
    // An unparsable date gives an invalid QDate, which stays invalid through addDays and prints as
    // an empty string.
    return QDate::fromString(date, u"yyyy-MM-dd"_s).addDays(days).toString(u"yyyy-MM-dd"_s);
}

QString Quoted(const QString& value) { return u"'"_s + value + u"'"_s; }

} // namespace

WindowFields ReminderReport::Fields() const
{
    // ReportName is always set; the other two fields are added only when non-empty, so an unset
    // preset or memo is left out rather than sent empty.
    WindowFields fields { { u"ReportName"_s, reportName } };
    if (!reportParam.isEmpty())
        fields.set(u"ReportParam"_s, reportParam);
    if (!memo.isEmpty())
        fields.set(u"Memo1"_s, memo);
    return fields;
}

ReminderReport OverdueReminder(const QString& b)
{
    return { u"应收应付查询"_s, {}, u"应收期限 [小于等于] "_s + Quoted(b) + u" [或者] 应付期限 [小于等于] "_s + Quoted(b) };
}

ReminderReport OverLimitReminder()
{
    return { u"应收应付查询"_s, {},
             u"(应收上限 [不等于] 0 [并且] 应收款 [大于] 应收上限) [或者] (应付上限 [不等于] 0 [并且] 应付款 [大于] 应付上限)"_s };
}

ReminderReport ReceivableDocumentsReminder() { return { u"应收单据查询"_s, u"查询当前应收单据"_s, {} }; }

namespace {

// The member ladder, lowest first, as posting names the levels.
const QStringList& MemberLadder()
{
    static const QStringList ladder { u"一级会员"_s, u"二级会员"_s, u"三级会员"_s, u"四级会员"_s,
                                      u"五级会员"_s, u"六级会员"_s, u"七级会员"_s };
    return ladder;
}

// The condition "this level or a higher one": level names compare by their
// place in the ladder, not as text (七 sorts before 三 as a character).
QString LevelsFrom(const QString& level)
{
    const qsizetype from = MemberLadder().indexOf(level);
    // A name outside the ladder falls back to a plain comparison on the text.
    if (from < 0)
        return u"会员级别 [大于等于] "_s + Quoted(level);
    QStringList steps;
    // Starting at the third name gives five equality terms, that name through the seventh, joined
    // by OR.
    for (qsizetype i = from; i < MemberLadder().size(); ++i)
        steps << u"会员级别 [等于] "_s + Quoted(MemberLadder().at(i));
    return u"("_s + steps.join(u" [或者] "_s) + u")"_s;
}

} // namespace

ReminderReport BirthdayReminder(const QString& b, int daysAhead, const QString& memberLevel)
{
    const QString day = DaysAfter(b, daysAhead);
    const QString lunar = LunarDateText(QDate::fromString(day, u"yyyy-MM-dd"_s));
    // Each step ends its line, as the memo of the report window keeps it.
    QString memo = u"(生日 [包含] "_s + Quoted(day.mid(4, 6)) + u" [或者] 生日 [等于] "_s + Quoted(day.mid(5, 5));
    // In a common year 02-28 stands for 02-29 too.
    const QDate date = QDate::fromString(day, u"yyyy-MM-dd"_s);
    if (date.month() == 2 && date.day() == 28 && !QDate::isLeapYear(date.year()))
        memo += u" [或者] 生日 [包含] '-02-29' [或者] 生日 [等于] '02-29'"_s;
    memo += u"\n"_s;
    memo += u" [或者] 农历生日 [包含] '-"_s + lunar + u"'"_s + u" [或者] 农历生日 [等于] "_s + Quoted(lunar) + u")\n"_s;
    if (!memberLevel.isEmpty())
        memo += u" [并且] "_s + LevelsFrom(memberLevel) + u"\n"_s;
    return { u"往来客商查询"_s, u"查询今天生日的客户"_s, memo };
}

ReminderReport AffairsReminder(const QString& b, int daysAhead)
{
    return { u"事务查询"_s, u"查询到期的事务"_s,
             u"(日期 [大于等于] "_s + Quoted(b) + u" [并且] 日期 [小于等于] "_s + Quoted(DaysAfter(b, daysAhead))
                 + u" [并且] 是否已处理 [等于] '否')"_s };
}

ReminderReport ReexaminationReminder(const QString& b)
{
    return { u"往来客商查询"_s, u"查询今天需复查的客户"_s, u"是否复查 [等于] '是' [并且] 复查日期 [等于] "_s + Quoted(b) };
}

ReminderReport WholesaleCustomersReminder(const QString& b)
{
    return { u"往来客商查询"_s, u"查询需提醒的批发客户"_s, u"提醒日期 [等于] "_s + Quoted(b) + u" [并且] 类别 [包含] '/批发客户'"_s };
}

ReminderReport SuppliersReminder(const QString& b)
{
    return { u"往来客商查询"_s, u"查询需提醒的供货商"_s, u"提醒日期 [等于] "_s + Quoted(b) + u" [并且] 类别 [包含] '/供货商'"_s };
}
