#include "records/datecheck.h"

#include "records/Urecord.h"

#include <QDate>
#include <QRegularExpression>

namespace {

enum class DateForm { None, Date, Birthday, LunarBirthday };

DateForm FormOf(const QString& column)
{
    const QString c = column.toLower();
    // Document dates, due and pick-up dates, re-examination and fitting
    // dates, reminder, hiring and examination dates, and the dates of
    // clock-ins, cards, messages, notes and affairs (all named rq).
    static const QStringList dates { QStringLiteral("rq"), QStringLiteral("ysrq"), QStringLiteral("qjrq"), QStringLiteral("fcrq"),
                                     QStringLiteral("pjrq"), QStringLiteral("txrq"), QStringLiteral("rzrq"), QStringLiteral("jcrq") };
    if (dates.contains(c))
        return DateForm::Date;
    if (c == QLatin1String("khsr") || c == QLatin1String("birthday"))
        return DateForm::Birthday;
    if (c == QLatin1String("nlsr"))
        return DateForm::LunarBirthday;
    return DateForm::None;
}

bool IsCalendarDate(const QString& text)
{
    if (text.size() != 10)
        return false;
    // The date as the clients write it, digits and dashes in their places,
    // is read here; any other text of that length goes through the format.
    auto digits = [&text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if (text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate::isValid(y, m, d);
    }
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool IsMonthDay(const QString& text)
{
    // Checked in a leap year, so that 02-29 is a birthday.
    return text.size() == 5 && QDate::fromString(QStringLiteral("2000-") + text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool HasLunarForm(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(?:\\d{4}-)?(0[1-9]|1[0-2])-(0[1-9]|[12]\\d|30)$"));
    return form.match(text).hasMatch();
}

} // namespace

bool IsDateColumn(const QString& column) { return FormOf(column) != DateForm::None; }

bool IsAcceptableDate(const QString& column, const QString& text)
{
    if (text.isEmpty())
        return true;
    switch (FormOf(column)) {
    case DateForm::None:
        return true;
    case DateForm::Date:
        return IsCalendarDate(text);
    case DateForm::Birthday:
        return IsCalendarDate(text) || IsMonthDay(text);
    case DateForm::LunarBirthday:
        return HasLunarForm(text);
    }
    return true;
}

void CheckDateText(const QString& column, const QString& text)
{
    if (!IsAcceptableDate(column, text))
        throw DateTextError(QStringLiteral("“%1”不是字段%2的有效日期").arg(text.left(40), column), column);
}

QString DateFormText(const QString& column)
{
    const DateForm form = FormOf(column);
    if (form == DateForm::Birthday || form == DateForm::LunarBirthday)
        return QStringLiteral("生日的格式应为'xxxx-xx-xx'或'xx-xx',例如：'2000-01-01'或'01-01'。");
    return QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。");
}
