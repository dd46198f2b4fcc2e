/*
 * Tests the shared text encodings. RecordText joins name and value with "=^=" and items with
 * "|^|". DetailRowsText joins rows of such items with "&^&". PipeText and ControlValueText are
 * plain "|" lists. The file also tests number and text conversion, SQL quoting, the database-name
 * check and where the data folder lies. Only the DataDir test changes state: it sets the folder
 * and sets it back to empty before it ends.
 */
#include <gtest/gtest.h>

#include "datadir.h"
#include "encodings.h"
#include "numtext.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QDir>
#include <QTemporaryDir>

TEST(RecordText, RoundTripsValuesHoldingOtherSeparators)
{
    const RecordText::Items items = {
        {QStringLiteral("number"), QStringLiteral("A|B=C")},
        {QStringLiteral("memo"), QStringLiteral("x^y")},
        {QStringLiteral("je"), QString()},
        {QStringLiteral("khname"), QStringLiteral("王&小明")},
    };
    const QString text = RecordText::Join(items);
    // A lone "|", "=" or "&" inside a value is kept as typed, because only the three-character
    // separators cut. An empty value leaves "je=^=" with nothing after it.
    EXPECT_EQ(text, QStringLiteral("number=^=A|B=C|^|memo=^=x^y|^|je=^=|^|khname=^=王&小明"));
    EXPECT_EQ(RecordText::Parse(text), items);
}

// A value that holds a separator, or ends so that the separator after it
// makes one, keeps its place: each item is cut as the server cuts it, into
// one name and one value, and only a "^" touching "|", "=" or "&" changes.
TEST(RecordText, TypedSeparatorsBecomeFullWidthAndStayInTheirItem)
{
    // A caret becomes the full-width "＾" only where it touches "|", "=" or "&". "ends|^" followed
    // by the item separator would read "ends|^|^|" and cut one item early. A bare "^", or "^_^",
    // is left alone.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        { "a|^|ifcheck=^=true", "a|＾|ifcheck=＾=true" },
        { "x=^=y", "x=＾=y" },
        { "1&^&goodsid=^=2", "1&＾&goodsid=＾=2" },
        { "ends|^", "ends|＾" },
        { "ends=^", "ends=＾" },
        { "ends&^", "ends&＾" },
        { "^|starts", "＾|starts" },
        { "^", "^" },
        { "a^b ^_^", "a^b ^_^" },
        { "|=&|", "|=&|" },
        { "=^=^=", "=＾=＾=" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(RecordText::Safe(typed), QString::fromUtf8(c.stored));
        // The same value goes into two items of one row and one item of another, so it is tried
        // before an item separator, before a row separator and at the very end.
        const QList<RecordText::Items> rows = { { { QStringLiteral("description"), typed }, { QStringLiteral("zy"), typed } },
                                                { { QStringLiteral("memo"), typed } } };
        const QStringList cut = SplitString(DetailRowsText::Join(rows), DetailRowsText::RowSep);
        ASSERT_EQ(cut.size(), 2);
        const QStringList items = SplitString(cut.at(0), RecordText::ItemSep);
        ASSERT_EQ(items.size(), 2);
        // Both rows' items are checked alike: each must split into exactly one name and one value,
        // and the value must be the stored form.
        for (const QString& item : items + SplitString(cut.at(1), RecordText::ItemSep)) {
            const QStringList pair = SplitString(item, RecordText::NameSep);
            ASSERT_EQ(pair.size(), 2) << item.toStdString();
            EXPECT_EQ(pair.at(1), QString::fromUtf8(c.stored));
        }
    }
}

TEST(RecordText, LooksUpFieldsWithoutCase)
{
    // Names keep the case they were written in, but lookup ignores case.
    const auto items = RecordText::Parse(QStringLiteral("Birthday=^=1980-01-02|^|ysuplimit=^=500"));
    EXPECT_EQ(RecordText::Value(items, QStringLiteral("birthday")), QStringLiteral("1980-01-02"));
    EXPECT_EQ(RecordText::Value(items, QStringLiteral("YSUPLIMIT")), QStringLiteral("500"));
    EXPECT_FALSE(RecordText::Has(items, QStringLiteral("name")));
    // The third argument is given back only when the name is absent.
    EXPECT_EQ(RecordText::Value(items, QStringLiteral("name"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_TRUE(RecordText::Parse(QString()).isEmpty());
}

TEST(DetailRowsText, RoundTripsRowsWithPipesInside)
{
    const QList<RecordText::Items> rows = {
        {{QStringLiteral("goodsid"), QStringLiteral("7")}, {QStringLiteral("memo"), QStringLiteral("a|b")}},
        {{QStringLiteral("goodsid"), QStringLiteral("8")}, {QStringLiteral("memo"), QString()}},
    };
    const QString text = DetailRowsText::Join(rows);
    // For two rows there is exactly one "&^&", so the separator sits only between rows and never
    // at the end.
    EXPECT_EQ(text.count(QStringLiteral("&^&")), 1);
    EXPECT_EQ(DetailRowsText::Parse(text), rows);
}

TEST(PipeText, KeepsPositionsWhenAnItemHoldsAPipe)
{
    const QStringList items = {QStringLiteral("13800000000"), QStringLiteral("您好|欢迎"), QString(), QStringLiteral("end")};
    const QStringList back = PipeText::Parse(PipeText::Join(items));
    ASSERT_EQ(back.size(), 4);
    // A "|" inside an item comes back as the full-width "｜", so the four items keep their four
    // places.
    EXPECT_EQ(back.at(1), QStringLiteral("您好｜欢迎"));
    EXPECT_EQ(back.at(2), QString());
    EXPECT_EQ(PipeText::At(back, 3), QStringLiteral("end"));
    // An index past the end gives an empty string instead of failing.
    EXPECT_EQ(PipeText::At(back, 9), QString());
    // a trailing empty item stays, an empty text gives none
    EXPECT_EQ(PipeText::Parse(QStringLiteral("a|")).size(), 2);
    EXPECT_TRUE(PipeText::Parse(QString()).isEmpty());
}

TEST(ControlValueText, LooksUpByNameWithoutCaseAndKeepsEqualsInValues)
{
    // Each item is cut at its first "=", so "Edit3=a=b" keeps "a=b" as its value.
    const auto items = ControlValueText::Parse(QStringLiteral("CheckBox1=true|Edit3=a=b|edit4="));
    EXPECT_EQ(ControlValueText::Value(items, QStringLiteral("checkbox1")), QStringLiteral("true"));
    EXPECT_EQ(ControlValueText::Value(items, QStringLiteral("EDIT3")), QStringLiteral("a=b"));
    EXPECT_TRUE(ControlValueText::Has(items, QStringLiteral("Edit4")));
    // A name that is present with an empty value counts as present, so the default "x" is not
    // used.
    EXPECT_EQ(ControlValueText::Value(items, QStringLiteral("Edit4"), QStringLiteral("x")), QString());
    EXPECT_EQ(ControlValueText::Parse(ControlValueText::Join(items)), items);
}

TEST(BoolText, IsExactlyTrueOrFalse)
{
    EXPECT_EQ(BoolText(true), QStringLiteral("true"));
    EXPECT_EQ(BoolText(false), QStringLiteral("false"));
    EXPECT_TRUE(IsTrueText(QStringLiteral("true")));
    // The match is exact and case-sensitive.
    EXPECT_FALSE(IsTrueText(QStringLiteral("True")));
    EXPECT_FALSE(IsTrueText(QString()));
}

TEST(NumberText, WritesTheShortestTextThatReadsBack)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.9, "0.9"}, {3, "3"}, {-0.0, "0"}, {100.01, "100.01"}, {0.1 + 0.2, "0.3"},
        {-12.5, "-12.5"}, {123456789.12, "123456789.12"}, {0.00001, "0.00001"}, {1e20, "1e+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText(c.value), QString::fromLatin1(c.text)) << c.value;
    // A long double goes through its own overload, and the product comes out as "10".
    EXPECT_EQ(NumberText(static_cast<long double>(10.0L / 3.0L * 3.0L)), QStringLiteral("10"));
}

TEST(TextNumber, ReadsEmptyAsZeroAndFlagsGarbage)
{
    bool ok = false;
    EXPECT_EQ(TextNumber(QStringLiteral(" 12.5 "), &ok), 12.5);
    EXPECT_TRUE(ok);
    // An empty text reads as 0 and still sets ok.
    EXPECT_EQ(TextNumber(QString(), &ok), 0);
    EXPECT_TRUE(ok);
    // A comma as decimal mark is refused: the result is 0 and ok is false.
    EXPECT_EQ(TextNumber(QStringLiteral("12,5"), &ok), 0);
    EXPECT_FALSE(ok);
}

TEST(SqlText, QuotesValuesAndIdentifiers)
{
    EXPECT_EQ(SqlQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // Doubling the quote keeps the whole injected text inside one SQL string literal.
    EXPECT_EQ(SqlQuote(QStringLiteral("'; drop table goods; --")), QStringLiteral("'''; drop table goods; --'"));
    EXPECT_EQ(SqlQuote(QString()), QStringLiteral("''"));
    EXPECT_EQ(SqlIdent(QStringLiteral("总店")), QStringLiteral("\"总店\""));
    // An identifier goes in double quotes, and a double quote inside it is doubled.
    EXPECT_EQ(SqlIdent(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(SqlNumber(0.9), QStringLiteral("0.9"));
}

TEST(SqlText, AcceptsOnlyPlainDatabaseNames)
{
    EXPECT_TRUE(IsSafeDbName(QStringLiteral("deroziv")));
    EXPECT_TRUE(IsSafeDbName(QStringLiteral("shop_2024")));
    // Refused: empty, space, path parts, dot, semicolon, quote and non-ASCII names. The accepted
    // names use only ASCII letters, digits and underscore.
    for (const char* bad : {"", "a b", "../x", "a.db", "a;b", "a'b", "帐套"})
        EXPECT_FALSE(IsSafeDbName(QString::fromUtf8(bad))) << bad;
}

TEST(DataDir, IsBesideTheProgramFolderUnlessPointedElsewhere)
{
    // An empty setting means the default, a "data" folder under InstallDir().
    SetDataDir(QString());
    EXPECT_EQ(DataDir(), QDir(InstallDir()).absoluteFilePath(QStringLiteral("data")));
    QTemporaryDir tmp;
    SetDataDir(tmp.path());
    EXPECT_EQ(DataDir(), QDir(tmp.path()).absolutePath());
    // Setting it back to empty keeps later tests on the default folder once the temporary one is
    // gone.
    SetDataDir(QString());
    EXPECT_NE(DataDir(), QDir(tmp.path()).absolutePath());
}
