/*
 * Checks the text helpers against tables of inputs and expected results: splitting, replacing,
 * money text, SMS counting and splitting, day of year, and solar-to-lunar dates. Each table-driven
 * test loops over a case array and uses SCOPED_TRACE, so a failure names its input. The lunar
 * tests share one result form: month times 100 plus day, negated in a leap month, and 0 outside
 * the table. The gap test walks every day of the table to check that this form advances one day at
 * a time.
 */
#include <gtest/gtest.h>

#include "lunar_table.h"
#include "textfuncs.h"

#include <QDate>

#include <cstdlib>

namespace {

// Parses a YYYY-MM-DD literal; text that does not parse gives an invalid QDate rather than
// stopping the test.
QDate D(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Builds the long inputs of the SMS tests, e.g. Repeat("眼镜", 40) has 80 characters; a count of 0
// or less gives an empty string.
QString Repeat(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// U+1F600, one character held in a surrogate pair.
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");

}  // namespace

TEST(SplitString, KeepsEmptyPiecesAndLongSeparators)
{
    struct Case {
        QString text;
        QString sep;
        QStringList pieces;
    };
    // An empty text gives no pieces, while a text without the separator, or an empty separator,
    // gives the text whole. A leading, trailing or doubled separator yields an empty piece, and
    // matching is case sensitive and non-overlapping, so "aaaa" split on "aa" gives three empty
    // pieces.
    const Case cases[] = {
        {QString(), "|", {}},
        {"abc", "|", {"abc"}},
        {"abc", QString(), {"abc"}},
        {"a|b|", "|", {"a", "b", ""}},
        {"|a", "|", {"", "a"}},
        {"a||b", "|", {"a", "", "b"}},
        {"|", "|", {"", ""}},
        {"x=^=y", "=^=", {"x", "y"}},
        {"a|^|b=^=c|^|", "|^|", {"a", "b=^=c", ""}},
        {"aaaa", "aa", {"", "", ""}},
        {"AbA", "a", {"AbA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + c.sep.toStdString());
        // The list starts non-empty, so each case also checks that SplitString replaces its
        // contents instead of appending.
        QStringList list = {"old"};
        SplitString(c.text, c.sep, list);
        EXPECT_EQ(list, c.pieces);
    }
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutSearchingTheInsertedText)
{
    struct Case {
        QString text;
        QString before;
        QString after;
        QString result;
    };
    // Matches never overlap, so "aaa" with "aa"→"b" gives "ba", and inserted text is not searched
    // again, so "aXa" with "a"→"aa" gives "aaXaa"; an empty search text changes nothing.
    const Case cases[] = {
        {QString(), "a", "b", QString()},
        {"a\r\nb\r\n", "\r\n", QString(), "ab"},
        {"a\rb\n", "\r\n", QString(), "a\rb\n"},
        {"aXa", "a", "aa", "aaXaa"},
        {"aaa", "aa", "b", "ba"},
        {"Abab", "a", "c", "Abcb"},
        {"abc", QString(), "x", "abc"},
        {"王小明|王", "王", "李", "李小明|李"},
        {"a|b", "|", "｜", "a｜b"},
        // The tail of a surrogate pair is no place for a match to begin.
        {kSmile + "x", QString(kSmile[1]), "?", kSmile + "x"},
        {kSmile + kSmile, kSmile, "ok", "okok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ReplaceAll(c.text, c.before, c.after), c.result);
    }
}

TEST(FormatMoney2, GivesTwoDecimalsByCuttingNotRounding)
{
    struct Case {
        QString text;
        QString result;
    };
    // Extra decimals are cut, so 12.349 gives 12.34, and one decimal is padded to two. Text ending
    // in a point, with two points, or empty comes back unchanged.
    const Case cases[] = {
        {"12", "12.00"},
        {"12.5", "12.50"},
        {"12.345", "12.34"},
        {"12.349", "12.34"},
        {"-0.999", "-0.99"},
        {"12.30", "12.30"},
        {"12.", "12."},
        {".5", ".50"},
        {QString(), QString()},
        {"1.2.3", "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FormatMoney2(c.text), c.result);
    }
}

TEST(SmsCharCount, CountsCharactersWithoutCrLfPairs)
{
    struct Case {
        QString text;
        int count;
    };
    // Only a CR immediately followed by LF is skipped; a lone CR or LF, or LF then CR, counts as
    // one character each. A surrogate pair counts as one, so kSmile + "a" gives 2.
    const Case cases[] = {
        {QString(), 0},
        {"中文ab\r\n", 4},
        {"a\r\n\r\nb", 2},
        {"a\rb\n", 4},
        {"\n\r", 2},
        {kSmile + "a", 2},
        {Repeat("眼镜", 40), 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SmsCharCount(c.text), c.count);
    }
}

TEST(SplitSmsText, CutsPartsOf62Characters)
{
    struct Case {
        const char* name;
        QString text;
        QStringList parts;
    };
    const QString a62 = Repeat("a", 62);
    const QString zh62 = Repeat("镜", 62);
    // The limit is 62 characters whatever their width. A surrogate pair at the cut stays whole, so
    // 61 a's plus the pair make a 62-character part. CR LF is removed before cutting, so 61 a's,
    // CR LF and "bc" give 61 a's plus "b", then "c".
    const Case cases[] = {
        {"short", "您好", {"您好"}},
        {"61", Repeat("a", 61), {Repeat("a", 61)}},
        {"62", a62, {a62}},
        {"63", a62 + "b", {a62, "b"}},
        {"124", a62 + zh62, {a62, zh62}},
        {"125", a62 + zh62 + "c", {a62, zh62, "c"}},
        {"63 Chinese", zh62 + "尾", {zh62, "尾"}},
        {"mixed widths", Repeat("a镜", 31) + "b镜", {Repeat("a镜", 31), "b镜"}},
        {"pair at the cut", Repeat("a", 61) + kSmile + "b", {Repeat("a", 61) + kSmile, "b"}},
        {"crlf dropped", Repeat("a", 61) + "\r\nbc", {Repeat("a", 61) + "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
        SplitSmsText(c.text, false, list);
        EXPECT_EQ(list, c.parts);
    }
}

TEST(SplitSmsText, AppendsToWhatTheListHolds)
{
    // Parts are appended: an empty text adds nothing, and 63 x's add a full part and a
    // one-character part after "earlier".
    QStringList list = {"earlier"};
    SplitSmsText(QString(), false, list);
    EXPECT_EQ(list, QStringList({"earlier"}));

    SplitSmsText(Repeat("x", 63), false, list);
    EXPECT_EQ(list, QStringList({"earlier", Repeat("x", 62), "x"}));
}

TEST(SplitSmsText, LongSmsKeepsTheWholeTextInOnePart)
{
    QStringList list = {"earlier"};
    // With long mode on, the 200 characters stay in one part, with the trailing CR LF dropped; an
    // empty text still adds nothing.
    SplitSmsText(Repeat("配镜", 100) + "\r\n", true, list);
    EXPECT_EQ(list, QStringList({"earlier", Repeat("配镜", 100)}));

    SplitSmsText(QString(), true, list);
    EXPECT_EQ(list.size(), 2);
}

TEST(DayOfYear, CountsFromFirstJanuaryWithGregorianLeapYears)
{
    struct Case {
        const char* date;
        int day;
    };
    // 1900 is divisible by 100 but not 400, so it has no 29 February and its 1 March is day 60;
    // 2000 is a leap year, giving 61.
    const Case cases[] = {
        {"2001-01-01", 1},   {"2001-02-28", 59},  {"2001-03-01", 60},
        {"2000-03-01", 61},  {"1900-03-01", 60},  {"2001-12-31", 365},
        {"2000-12-31", 366}, {"2024-02-29", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(DayOfYear(D(c.date)), c.day);
    }
    EXPECT_EQ(DayOfYear(QDate()), 0);
}

TEST(LunarTable, HoldsTheKnownRows)
{
    struct Case {
        int year;
        unsigned char row[4];
    };
    const Case cases[] = {
        {1901, {0x0B, 0x52, 0xBA, 0x00}},
        {2001, {0x87, 0x6A, 0x57, 0x04}},
        {2020, {0x87, 0xBA, 0x55, 0x04}},
        {2050, {0x88, 0x2A, 0xD8, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(kLunarTable[c.year - kLunarFirstYear][i], c.row[i]) << "byte " << i;
    }
}

TEST(SolarToLunar, GivesMonthAndDayAcrossMonthAndYearBorders)
{
    struct Case {
        const char* date;
        int lunar;
    };
    // 2001-05-22 is 430 and the next day -401, day 1 of the leap 4th month. Dates before 1901,
    // after 2050, or invalid all give 0.
    const Case cases[] = {
        {"1901-01-01", 1111},
        {"1901-12-31", 1121},
        {"1902-01-01", 1122},
        {"2000-12-31", 1206},
        {"2001-01-01", 1207},
        {"2001-01-23", 1229},
        {"2001-01-24", 101},
        {"2001-05-22", 430},
        {"2001-05-23", -401},
        {"2001-06-20", -429},
        {"2001-06-21", 501},
        {"2020-05-22", 430},
        {"2020-05-23", -401},
        {"2020-06-21", 501},
        // A leap 11th month that runs over the new year.
        {"2033-12-21", 1130},
        {"2033-12-22", -1101},
        {"2033-12-31", -1110},
        {"2034-01-01", -1111},
        {"2034-01-19", -1129},
        {"2034-01-20", 1201},
        {"2050-01-01", 1208},
        {"2050-12-31", 1118},
        {"1900-12-31", 0},
        {"2051-01-01", 0},
        {"1850-06-01", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(SolarToLunar(D(c.date)), c.lunar);
    }
    EXPECT_EQ(SolarToLunar(QDate()), 0);
}

TEST(SolarToLunar, FindsPublishedChineseNewYears)
{
    // The day before each new year must be in month 12, on day 29 or later.
    const char* newYears[] = {
        "1901-02-19", "1912-02-18", "1920-02-20", "1933-01-26", "1949-01-29",
        "1950-02-17", "1966-01-21", "1976-01-31", "1985-02-20", "1990-01-27",
        "2000-02-05", "2008-02-07", "2012-01-23", "2020-01-25", "2023-01-22",
        "2024-02-10", "2033-01-31", "2045-02-17", "2050-01-23",
    };
    for (const char* date : newYears) {
        SCOPED_TRACE(date);
        EXPECT_EQ(SolarToLunar(D(date)), 101);
        const int eve = SolarToLunar(D(date).addDays(-1));
        EXPECT_EQ(eve / 100, 12);
        EXPECT_GE(eve % 100, 29);
    }
}

// Every day of the table's range follows the day before it: the next day of
// the same month, or day 1 of the next month after a month of 29 or 30 days,
// a leap month coming right after the ordinary month of its number.
TEST(SolarToLunar, RunsWithoutGapsThroughTheWholeTable)
{
    int previous = SolarToLunar(D("1901-01-01"));
    for (QDate day = D("1901-01-02"); day <= D("2050-12-31"); day = day.addDays(1)) {
        const int current = SolarToLunar(day);
        // Division and remainder keep the sign, so -429 gives month -4 and day -29, and abs turns
        // the day into 29; the month stays negative to mark a leap month.
        const int prevMonth = previous / 100, prevDay = std::abs(previous % 100);
        const int curMonth = current / 100, curDay = std::abs(current % 100);
        if (curDay != 1) {
            ASSERT_EQ(curMonth, prevMonth) << day.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(curDay, prevDay + 1) << day.toString(Qt::ISODate).toStdString();
        } else {
            // A month may start only after day 29 or 30. A leap month takes the number of the
            // month before it, otherwise the number advances and 12 wraps to 1; abs lets month 12
            // follow a leap 11th month.
            ASSERT_GE(prevDay, 29) << day.toString(Qt::ISODate).toStdString();
            ASSERT_LE(prevDay, 30) << day.toString(Qt::ISODate).toStdString();
            if (curMonth < 0)
                ASSERT_EQ(-curMonth, prevMonth) << day.toString(Qt::ISODate).toStdString();
            else
                ASSERT_EQ(curMonth, std::abs(prevMonth) % 12 + 1)
                    << day.toString(Qt::ISODate).toStdString();
        }
        previous = current;
    }
}

TEST(LunarDateText, WritesLeapMonthsLikeOrdinaryOnesAndZeroOutsideTheTable)
{
    struct Case {
        const char* date;
        QString month;
        QString day;
        QString both;
    };
    // The text forms drop the leap sign, so 2001-05-23 reads "04-01", and dates outside the table
    // read "00-00".
    const Case cases[] = {
        {"2001-05-23", "04-", "01", "04-01"},
        {"2001-01-24", "01-", "01", "01-01"},
        {"2001-01-01", "12-", "07", "12-07"},
        {"2034-01-01", "11-", "11", "11-11"},
        {"2001-06-20", "04-", "29", "04-29"},
        {"1900-12-31", "00-", "00", "00-00"},
        {"2051-01-01", "00-", "00", "00-00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(LunarMonthText(D(c.date)), c.month);
        EXPECT_EQ(LunarDayText(D(c.date)), c.day);
        EXPECT_EQ(LunarDateText(D(c.date)), c.both);
    }
}
