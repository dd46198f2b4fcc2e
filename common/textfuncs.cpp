/*
 * Text helpers shared by both programs: splitting and replacing by separator, money formatting,
 * SMS character counting and cutting, and conversion of a Gregorian date to a lunar one. Character
 * counts treat a surrogate pair as one character through IsPairTail, which CharCount, FirstChars,
 * ReplaceAll and SplitSmsText all use. The SMS functions first drop every CR LF pair with
 * ReplaceAll, then count or cut what is left. SolarToLunar reads one row of kLunarTable per year
 * and calls itself for the last day of the year before; each of the three Lunar*Text functions
 * calls it and keeps only the month or the day.
 */
#include "textfuncs.h"

#include "lunar_table.h"

#include <cstdlib>

void SplitString(const QString& text, const QString& sep, QStringList& list)
{
    // Clearing first lets the out-parameter form reuse a list; an empty text returns with the list
    // left empty.
    list.clear();
    if (text.isEmpty())
        return;
    if (sep.isEmpty()) {
        list.append(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        // Each match closes a piece running from from up to the match: "a,,b" with "," gives "a",
        // "" and "b", and "a," gives "a" and "", because the final mid(from) is taken even at the
        // text's end.
        const qsizetype at = text.indexOf(sep, from, Qt::CaseSensitive);
        if (at < 0) {
            list.append(text.mid(from));
            return;
        }
        list.append(text.mid(from, at - from));
        from = at + sep.size();
    }
}

QStringList SplitString(const QString& text, const QString& sep)
{
    QStringList list;
    SplitString(text, sep, list);
    return list;
}

namespace {

// True when text[i] is the second half of a surrogate pair.
bool IsPairTail(QStringView text, qsizetype i)
{
    return i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate();
}

// Characters of a text, a surrogate pair counted once.
int CharCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!IsPairTail(text, i))
            ++count;
    return count;
}

// The first n characters of a text, a surrogate pair counted once.
QString FirstChars(const QString& text, int n)
{
    qsizetype end = 0;
    int count = 0;
    while (end < text.size()) {
        if (!IsPairTail(text, end)) {
            // The check comes only at a character's first unit, so the tail of the nth character
            // is still taken: with n=2, "a", a pair, "b" stops at index 3 and keeps "a" and the
            // whole pair.
            if (count == n)
                break;
            ++count;
        }
        ++end;
    }
    return text.left(end);
}

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kSmsPartChars = 62;

}  // namespace

QString ReplaceAll(const QString& text, const QString& before, const QString& after)
{
    if (text.isEmpty() || before.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;   // start of the text not yet copied
    qsizetype search = 0; // where the next search begins
    for (;;) {
        const qsizetype at = text.indexOf(before, search, Qt::CaseSensitive);
        if (at < 0)
            break;
        // A match starting on the low half of a pair would split a character; the search resumes
        // one unit later while from stays put, so the skipped text is still copied later.
        if (IsPairTail(text, at)) {
            search = at + 1;
            continue;
        }
        result += QStringView(text).mid(from, at - from);
        result += after;
        from = search = at + before.size();
    }
    // from stays 0 only when nothing was replaced, since a replacement at index 0 still moves from
    // past before; the original text is then returned as it is.
    if (from == 0)
        return text;
    result += QStringView(text).mid(from);
    return result;
}

QString FormatMoney2(const QString& text)
{
    // "12" gives one piece, "12.5" two, "" none and "1.2.3" three, so the empty and many-point
    // cases fall through to the unchanged return.
    const QStringList pieces = SplitString(text, QStringLiteral("."));
    if (pieces.size() == 1)
        return text + QStringLiteral(".00");
    if (pieces.size() != 2)
        return text;
    // Decimals are counted in characters, so a pair counts once; "12." has zero decimals and is
    // returned unchanged below.
    const int decimals = CharCount(pieces[1]);
    if (decimals == 1)
        return text + QLatin1Char('0');
    if (decimals > 2)
        return pieces[0] + QLatin1Char('.') + FirstChars(pieces[1], 2);
    return text;
}

int SmsCharCount(const QString& text)
{
    return CharCount(ReplaceAll(text, kCrLf, QString()));
}

void SplitSmsText(const QString& text, bool longSmsEnabled, QStringList& list)
{
    if (text.isEmpty())
        return;
    const QString body = ReplaceAll(text, kCrLf, QString());
    if (longSmsEnabled) {
        list.append(body);
        return;
    }
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A high surrogate does not end a character when its tail follows.
        if (i + 1 < body.size() && IsPairTail(body, i + 1))
            continue;
        // count rises only on a character's last unit, so the cut at i+1 never splits a pair.
        ++count;
        if (count % kSmsPartChars == 0) {
            list.append(body.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    // 130 characters give 62, 62 and the 6 left over; 124 give exactly two parts and nothing more;
    // under 62 the loop cut nothing, so the whole body is the one part.
    if (count < kSmsPartChars)
        list.append(body);
    else if (count % kSmsPartChars != 0)
        list.append(body.mid(start));
}

int DayOfYear(const QDate& date)
{
    if (!date.isValid())
        return 0;
    // February is 28 days here, and the leap day is added afterwards for months past February: 1
    // March 2024 gives 1+31+28+1 = 61.
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = date.day();
    for (int m = 1; m < date.month(); ++m)
        days += kMonthDays[m - 1];
    if (date.month() > 2 && QDate::isLeapYear(date.year()))
        ++days;
    return days;
}

int SolarToLunar(const QDate& date)
{
    if (!date.isValid() || date.year() < kLunarFirstYear || date.year() > kLunarLastYear)
        return 0;
    // As the code reads the row: bit 0x80 of the first byte picks 12 or 11 as the lunar month
    // running on 1 January, and its low seven bits give that month's day on 1 January; the next
    // two bytes hold one bit per month length, 30 for a set bit and 29 otherwise, with the first
    // month at the top bit; the fourth byte is the month the leap month follows.
    const unsigned char* row = kLunarTable[date.year() - kLunarFirstYear];
    const int firstMonth = (row[0] & 0x80) ? 12 : 11;
    const int firstDay = row[0] & 0x7F;
    const unsigned bits = (unsigned(row[1]) << 8) | row[2];
    const int leapAfter = row[3];

    int length[16];
    int number[16];
    // number[k] is the k-th month counted from the one running on 1 January; the month after the
    // one numbered leapAfter repeats it negated, and counting then goes on from its absolute
    // value: firstMonth 11 and leapAfter 4 give 11, 12, 1, 2, 3, 4, -4, 5. A leapAfter of 0
    // matches no number, since numbers stay within 1 to 12.
    for (int k = 0; k < 16; ++k) {
        length[k] = (bits >> (15 - k)) & 1 ? 30 : 29;
        if (k == 0)
            number[k] = firstMonth;
        else if (number[k - 1] == leapAfter)
            number[k] = -leapAfter;
        else
            number[k] = std::abs(number[k - 1]) % 12 + 1;
    }

    int month;
    int day;
    // e counts days since 1 January. With firstDay 20 in a 30-day first month, 1 January is day 20
    // and 11 January day 30 (e=10); 12 January leaves e=1 in the next month, day 1.
    int e = DayOfYear(date) - 1;
    if (e <= length[0] - firstDay) {
        day = firstDay + e;
        month = firstMonth;
        // A leap month that runs over the new year keeps its mark.
        if (date.year() > kLunarFirstYear
            && SolarToLunar(QDate(date.year() - 1, 12, 31)) < 0)
            month = -month;
    } else {
        e -= length[0] - firstDay;
        int k = 1;
        // Days run from 1 to length[k], hence e > length[k] rather than >=; k stops at 15, the
        // last month the row describes.
        while (k < 15 && e > length[k]) {
            e -= length[k];
            ++k;
        }
        month = number[k];
        day = e;
    }
    return month > 0 ? month * 100 + day : month * 100 - day;
}

QString LunarMonthText(const QDate& date)
{
    // std::abs drops the leap sign, so -401 gives month 4.
    const int month = std::abs(SolarToLunar(date)) / 100;
    return QStringLiteral("%1-").arg(month, 2, 10, QLatin1Char('0'));
}

QString LunarDayText(const QDate& date)
{
    const int day = std::abs(SolarToLunar(date)) % 100;
    return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QString LunarDateText(const QDate& date)
{
    return LunarMonthText(date) + LunarDayText(date);
}
