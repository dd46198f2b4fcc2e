// Record text application, id counters, automatic numbers and the tables of
// an entry window.
#include "threadrun.h"
#include "writerfixture.h"

#include <QUuid>

namespace {

// Fixture for the record writer tests; each test works on m_session.db and on the helpers the
// WriterFixture gives, such as Exec, Text, PutCounter and Counter.
class RecordTextTest : public WriterFixture { };

// One record text to apply to a fresh goods row, whether applying it must throw RecordError, and
// what number and name must hold afterwards.
struct ApplyCase {
    const char* text;
    bool fails;
    const char* number; // expected goods.number, nullptr: still NULL
    // Expected goods.name; nullptr means the column must still be NULL.
    const char* name;
};

TEST_F(RecordTextTest, AppliesItemsByColumnTypeInTextOrder)
{
    // The passing cases show a later item of the same name overriding an earlier one ("Other"),
    // names matched without regard to case, and an empty value setting empty text rather than
    // NULL. Each failing case holds one bad item next to good ones, and the whole text is refused:
    // an unknown column (foo), a second separator inside an item, an item with no separator, an
    // empty item, an empty name, an empty or non-numeric value for jhprice, and 1.5 for xzcs.
    const ApplyCase cases[] = {
        { "number=^=A1|^|name=^=Lens", false, "A1", "Lens" },
        { "number=^=A1|^|name=^=Lens|^|name=^=Other", false, "A1", "Other" },
        { "NAME=^=Up|^|Number=^=B2", false, "B2", "Up" },
        { "name=^=", false, nullptr, "" },
        { "", false, nullptr, nullptr },
        // A text that was not cut where it was made is not trusted at all.
        { "number=^=A1|^|name=^=Lens|^|foo=^=x", true, nullptr, nullptr },
        { "name=^=a=^=b", true, nullptr, nullptr },
        { "abc|^|name=^=N", true, nullptr, nullptr },
        { "name=^=N|^||^|number=^=A1", true, nullptr, nullptr },
        { "=^=x|^|name=^=N", true, nullptr, nullptr },
        { "name=^=N|^|jhprice=^=", true, nullptr, nullptr },
        { "name=^=N|^|jhprice=^=abc", true, nullptr, nullptr },
        { "name=^=N|^|xzcs=^=1.5", true, nullptr, nullptr },
        { "name=^=N|^|jhprice=^=12.5|^|xzcs=^=3", false, nullptr, "N" },
    };
    // A new row for every case, so that a case that applied items cannot leave them for the next.
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.text);
        RecordRow row(m_session.db, QStringLiteral("goods"));
        bool failed = false;
        try {
            // A refused text is seen only through RecordError; any other exception ends the test.
            ApplyRecordText(row, QString::fromUtf8(c.text));
        } catch (const RecordError&) {
            failed = true;
        }
        // On a failure the row is not checked, because the cases make no claim about what it holds
        // then.
        EXPECT_EQ(failed, c.fails);
        if (c.fails)
            continue;
        // NULL and empty text are told apart: the case "name=^=" expects name not NULL but equal
        // to "".
        EXPECT_EQ(row.IsNull("number"), c.number == nullptr);
        if (c.number) {
            EXPECT_EQ(row.Text("number"), QString::fromUtf8(c.number));
        }
        EXPECT_EQ(row.IsNull("name"), c.name == nullptr);
        if (c.name) {
            EXPECT_EQ(row.Text("name"), QString::fromUtf8(c.name));
        }
    }
    // Applied outside the loop to check the stored types: jhprice is kept as a Double, and xzcs
    // gives the integer 3.
    RecordRow row(m_session.db, QStringLiteral("goods"));
    ApplyRecordText(row, QStringLiteral("jhprice=^=12.5|^|xzcs=^=3"));
    EXPECT_EQ(row.Value("jhprice").typeId(), QMetaType::Double);
    EXPECT_EQ(row.Number("jhprice"), 12.5);
    EXPECT_EQ(row.Value("xzcs").toLongLong(), 3);
}

TEST_F(RecordTextTest, WithholdsNamesAndReadsTheCustomerItemsExactly)
{
    // These two items are handed back in the CustomerItems result instead of being set on the row,
    // because the customer table has no such columns.
    const QStringList extra { QStringLiteral("khnumber"), QStringLiteral("khname") };
    RecordRow row(m_session.db, QStringLiteral("customer"));
    // The third argument withholds jf, so "JF=^=50" is skipped even though it is written in upper
    // case. Meanwhile xfmoney and name still land on the row.
    const CustomerItems kh = ApplyRecordText(
        row, QStringLiteral("khnumber=^=K1|^|khname=^=张三|^|JF=^=50|^|name=^=李四|^|xfmoney=^=9"), { QStringLiteral("jf") }, extra);
    EXPECT_TRUE(kh.hasKhnumber);
    EXPECT_TRUE(kh.hasKhname);
    EXPECT_EQ(kh.khnumber, QStringLiteral("K1"));
    EXPECT_EQ(kh.khname, QStringLiteral("张三"));
    EXPECT_TRUE(row.IsNull("jf")) << "withheld without regard to case";
    EXPECT_EQ(row.Number("xfmoney"), 9);
    EXPECT_EQ(row.Text("name"), QStringLiteral("李四"));
    // Without the extra list nothing is read out, so both flags stay false even on a row used
    // before.
    const CustomerItems none = ApplyRecordText(row, QStringLiteral("name=^=x"));
    EXPECT_FALSE(none.hasKhname);
    EXPECT_FALSE(none.hasKhnumber);
    // The extra items are read by their exact names; another spelling, or
    // an extra item the writer does not read, is no column either.
    EXPECT_THROW(ApplyRecordText(row, QStringLiteral("KHNAME=^=别名"), {}, extra), RecordError);
    // Without the extra list, khname is taken as an ordinary column, and customer has none, so the
    // text is refused.
    EXPECT_THROW(ApplyRecordText(row, QStringLiteral("khname=^=别名")), RecordError);
}

// Only the float column left NULL, jhprice, is set to 0. The float set to 7 keeps its value, and
// the text column name and the integer column xzcs stay NULL.
TEST_F(RecordTextTest, ZeroEmptyFloatsTouchesOnlyEmptyFloatColumns)
{
    RecordRow row(m_session.db, QStringLiteral("goods"));
    ApplyRecordText(row, QStringLiteral("lsprice=^=7"));
    ZeroEmptyFloats(row);
    EXPECT_EQ(row.Value("jhprice").toDouble(), 0.0);
    EXPECT_FALSE(row.IsNull("jhprice"));
    EXPECT_EQ(row.Number("lsprice"), 7);
    EXPECT_TRUE(row.IsNull("name"));
    EXPECT_TRUE(row.IsNull("xzcs"));
}

// A column is found by its name in any case, the first of the columns whose
// names are equal in lower case, whatever the letters: the index agrees with
// QString::toLower on every name asked, also past the slots it starts with.
TEST(ColumnIndexTest, FindsTheFirstColumnOfEqualLowerCaseNames)
{
    // The columns hold names that differ only in case ("Number" and "NUMBER", "Émis" and "ÉMIS"),
    // so the first of each pair must win. A non-Latin name is included as well.
    QStringList columns { QStringLiteral("id"), QStringLiteral("Number"), QStringLiteral("NUMBER"), QStringLiteral("jh_price2"),
        QStringLiteral("金额"), QStringLiteral("Émis"), QStringLiteral("ÉMIS"), QStringLiteral("x") };
    // Forty more columns push the index past its first slots: 8 + 40 = 48 names in all.
    for (int i = 0; i < 40; ++i) // more than the first slots hold
        columns << QStringLiteral("c%1").arg(i);
    ColumnIndex index;
    for (const QString& c : columns)
        index.Add(c);
    // Count includes the names that repeat in lower case, so it is 48 and not 46.
    EXPECT_EQ(index.Count(), columns.size());
    // The reference answer is a linear scan for the first lower-case match, returning -1 when no
    // column matches.
    auto expected = [&](const QString& name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].toLower() == name.toLower())
                return i;
        return -1;
    };
    // The misses asked for include prefixes ("jh_price", "金", "i"), a trailing space ("id "), the
    // empty string, "c40" just past the last added name, and "emis", which toLower never equates
    // with "émis". Each of these must give -1.
    const QStringList asked { QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("number"), QStringLiteral("NumBer"),
        QStringLiteral("JH_PRICE2"), QStringLiteral("jh_price"), QStringLiteral("金额"), QStringLiteral("金"), QStringLiteral("émis"),
        QStringLiteral("ÉMIS"), QStringLiteral("emis"), QStringLiteral("X"), QStringLiteral("C0"), QStringLiteral("c39"),
        QStringLiteral("C39"), QStringLiteral("c40"), QString(), QStringLiteral("i"), QStringLiteral("id ") };
    for (const QString& name : asked) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(index.Find(name), expected(name));
    }
    // A freshly made index holds no columns and finds nothing.
    EXPECT_EQ(ColumnIndex().Find(QStringLiteral("id")), -1);
}

// A row inserts the columns it gave values to and leaves the rest to the
// schema, also after another set of columns was inserted before it, and
// after the table's schema changed under the statements kept for it.
TEST_F(RecordTextTest, InsertsTheColumnsGivenAlsoAfterTheSchemaChanged)
{
    // Each insert builds its own row, so only the columns named in that text are given values.
    auto insert = [this](const QString& text) {
        RecordRow row(m_session.db, QStringLiteral("goods"));
        ApplyRecordText(row, text);
        row.Insert();
    };
    insert(QStringLiteral("id=^=1|^|name=^=镜架|^|jhprice=^=12.5"));
    // This row gives no name, so name comes back NULL (shown as '-'), while row 1 leaves number
    // NULL.
    insert(QStringLiteral("id=^=2|^|number=^=G2"));
    insert(QStringLiteral("id=^=3|^|name=^=镜片|^|jhprice=^=7"));
    EXPECT_EQ(Text(QStringLiteral("select name || '/' || jhprice || '/' || coalesce(number, '-') from goods where id=1")), QStringLiteral("镜架/12.5/-"));
    EXPECT_EQ(Text(QStringLiteral("select coalesce(name, '-') || '/' || number from goods where id=2")), QStringLiteral("-/G2"));
    // The text "7" is stored into a real column and reads back as 7.0.
    EXPECT_EQ(Text(QStringLiteral("select name || '/' || jhprice from goods where id=3")), QStringLiteral("镜片/7.0"));

    // A column added with a default, and then the table made anew with
    // its columns in another order: each row still lands column by column.
    Exec(QStringLiteral("alter table goods add column note text default '无'"));
    // The note column is not named here, so the schema default '无' fills it. Row 5 shows that a
    // given note overrides the default.
    insert(QStringLiteral("id=^=4|^|name=^=护理液|^|jhprice=^=3"));
    insert(QStringLiteral("id=^=5|^|name=^=眼镜布|^|jhprice=^=1|^|note=^=赠品"));
    EXPECT_EQ(Text(QStringLiteral("select name || '/' || note from goods where id=4")), QStringLiteral("护理液/无"));
    EXPECT_EQ(Text(QStringLiteral("select name || '/' || note from goods where id=5")), QStringLiteral("眼镜布/赠品"));
    // The table is copied out, dropped and made again with its columns in another order and with
    // no rows. Statements kept for the old table must not place values by position.
    Exec(QStringLiteral("create table goods_moved as select * from goods"));
    Exec(QStringLiteral("drop table goods"));
    Exec(QStringLiteral("create table goods (note text default '无', jhprice real, name text, number text, id integer primary key)"));
    insert(QStringLiteral("id=^=6|^|name=^=镜盒|^|jhprice=^=2"));
    EXPECT_EQ(Text(QStringLiteral("select name || '/' || jhprice || '/' || note from goods where id=6")), QStringLiteral("镜盒/2.0/无"));
}

// A counter row under mkey '标识' holds the last id given for the table named in it.
TEST_F(RecordTextTest, NextIdFromCounterRows)
{
    // The transaction is never committed, so everything this test writes is rolled back when tx
    // goes out of scope.
    WriteTransaction tx(m_session.db);
    // A counter row present.
    PutCounter(QStringLiteral("goods"), 41);
    // The counter stood at 41, so the call returns 42 and leaves the counter at 42.
    EXPECT_EQ(NextId(m_session.db, QStringLiteral("goods")), 42);
    EXPECT_EQ(Counter(QStringLiteral("goods")), QStringLiteral("42"));
    // Found whatever the case of its name.
    Exec(QStringLiteral("update systemset set name='Customer' where mkey='标识' and name='customer'"));
    // The counter row is stored as 'Customer' and still answers the table name 'customer'.
    PutCounter(QStringLiteral("Customer"), 7);
    EXPECT_EQ(NextId(m_session.db, QStringLiteral("customer")), 8);
    // No counter row for the table: its row takes an id from "systemset",
    // whose counter, set back below its own rows, continues above them.
    Exec(QStringLiteral("delete from systemset where mkey='标识' and name='goods'"));
    PutCounter(QStringLiteral("systemset"), 17);
    // The systemset counter was set back to 17, below existing rows. The new row must therefore
    // take max(id) + 1 rather than 18, which could collide with a row already there.
    const qint64 top = Text(QStringLiteral("select max(id) from systemset")).toLongLong();
    ASSERT_GT(top, 18);
    // goods has no rows in this fixture, so its new counter starts at 1.
    EXPECT_EQ(NextId(m_session.db, QStringLiteral("goods")), 1);
    EXPECT_EQ(Counter(QStringLiteral("systemset")), QString::number(top + 1));
    EXPECT_EQ(Text(QStringLiteral("select f_value from systemset where id=? and mkey='标识' and name='goods'"), { top + 1 }), QStringLiteral("1"));
    // A counter that is not an integer fails.
    PutCounter(QStringLiteral("store"), 0);
    Exec(QStringLiteral("update systemset set f_value='x1' where mkey='标识' and name='store'"));
    EXPECT_THROW(NextId(m_session.db, QStringLiteral("store")), RecordError);
}

// The table goods holds ids 5 and 50. The next id is one above the larger of the counter and the
// table's highest id, so counters 7 and 50 both give 51 and counter 60 gives 61.
TEST_F(RecordTextTest, NextIdNeverGivesAnIdItsTableHolds)
{
    struct Case {
        const char* what;
        const char* counter; // nullptr: no counter row
        qint64 next;
        const char* left;
    };
    // goods holds the ids 5 and 50.
    const Case cases[] = {
        { "above the rows", "60", 61, "61" },
        { "at the highest id", "50", 51, "51" },
        { "below it", "7", 51, "51" },
        { "missing", nullptr, 51, "51" },
    };
    Exec(QStringLiteral("insert into goods (id, name) values (5, 'a'), (50, 'b')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter row is removed outside the case's transaction, so each case starts either
        // with no row or with the single row put next.
        Exec(QStringLiteral("delete from systemset where mkey='标识' and name='goods'"));
        if (c.counter)
            PutCounter(QStringLiteral("goods"), QString::fromUtf8(c.counter).toLongLong());
        // A new transaction per case, rolled back at the end of the iteration, so that one case's
        // ids do not move the next case's counter.
        WriteTransaction tx(m_session.db);
        EXPECT_EQ(NextId(m_session.db, QStringLiteral("goods")), c.next);
        EXPECT_EQ(Counter(QStringLiteral("goods")), QString::fromUtf8(c.left));
        // A run of 2 taken after the single id starts one above it. For counter 60 that is 61 and
        // then 62, with 62 returned.
        EXPECT_EQ(NextIdRun(m_session.db, QStringLiteral("goods"), 2), c.next + 1) << "a run goes on from there";
    }
    // A lost counter of systemset itself is made above every row.
    Exec(QStringLiteral("delete from systemset where mkey='标识' and name='systemset'"));
    // systemset's own counter is missing. Its new row takes top + 1, and the id handed back is top
    // + 2, which that row then holds as its value.
    const qint64 top = Text(QStringLiteral("select max(id) from systemset")).toLongLong();
    WriteTransaction tx(m_session.db);
    EXPECT_EQ(NewSystemsetId(m_session.db), top + 2);
    EXPECT_EQ(Text(QStringLiteral("select id || ':' || f_value from systemset where mkey='标识' and name='systemset'")),
              QStringLiteral("%1:%2").arg(top + 1).arg(top + 2));
}

// Starting from an empty systemset, the systemset counter row is made first with id 1. It then
// gives id 2 to the goods counter row, and is left at value 2.
TEST_F(RecordTextTest, NextIdInAnEmptySystemsetCreatesBothCounterRows)
{
    Exec(QStringLiteral("delete from systemset"));
    WriteTransaction tx(m_session.db);
    EXPECT_EQ(NextId(m_session.db, QStringLiteral("goods")), 1);
    EXPECT_EQ(Dump(QStringLiteral("systemset")), QStringLiteral("1|标识|systemset|2|<null>\n2|标识|goods|1|<null>"));
}

// A run of n ids moves the counter once, by n. From 100 a run of 3 gives 101, 102 and 103, and
// leaves the counter at 103.
TEST_F(RecordTextTest, RunsAndRollback)
{
    PutCounter(QStringLiteral("detailcheck"), 100);
    {
        WriteTransaction tx(m_session.db);
        EXPECT_EQ(NextIdRun(m_session.db, QStringLiteral("detailcheck"), 3), 101);
        EXPECT_EQ(Counter(QStringLiteral("detailcheck")), QStringLiteral("103"));
        // A run of 0 still takes one id, so it returns 104 and moves the counter to 104.
        EXPECT_EQ(NextIdRun(m_session.db, QStringLiteral("detailcheck"), 0), 104) << "an empty run uses up one id";
        EXPECT_EQ(Counter(QStringLiteral("detailcheck")), QStringLiteral("104"));
        // Not committed: the ids come back.
    }
    // The transaction ended without Commit, so the counter is back at 100 and ids 101 to 104 can
    // be given again.
    EXPECT_EQ(Counter(QStringLiteral("detailcheck")), QStringLiteral("100"));
}

// A run moves its counter once, to its last id, from wherever the counter
// stood: missing, behind the table's highest id, or ahead of it.
TEST_F(RecordTextTest, ARunStartsAboveTheTableAndLeavesTheCounterOnItsLastId)
{
    // The table subchange holds id 7. With no counter, or with counter 3, a run starts at 8. With
    // counter 20 it starts at 21.
    struct Case {
        const char* what;
        qint64 counter; // -1: no counter row
        qint64 first;
    };
    const Case cases[] = {
        { "no counter row", -1, 8 },
        { "counter behind the table", 3, 8 },
        { "counter ahead of the table", 20, 21 },
    };
    Exec(QStringLiteral("insert into subchange (id, checkid, subjectid) values (7, 1, 1)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("delete from systemset where mkey='标识' and name='subchange'"));
        if (c.counter >= 0)
            PutCounter(QStringLiteral("subchange"), c.counter);
        WriteTransaction tx(m_session.db);
        EXPECT_EQ(NextIdRun(m_session.db, QStringLiteral("subchange"), 4), c.first);
        // A run of 4 leaves the counter on its last id, first + 3, so the next single id is first
        // + 4.
        EXPECT_EQ(Counter(QStringLiteral("subchange")), QString::number(c.first + 3));
        EXPECT_EQ(NextId(m_session.db, QStringLiteral("subchange")), c.first + 4);
    }
}

// A header's id and its lines' run taken at once give what the two calls
// give one after the other, and leave the counters where they leave them,
// wherever each counter stood.
TEST_F(RecordTextTest, AnIdAndARunTakenAtOnceAreThoseOfTheTwoCalls)
{
    // NextIdAndRun is checked against NextId on the header table followed by NextIdRun on the
    // lines table, case by case.
    struct Case {
        const char* what;
        qint64 mainCounter;   // -1: no counter row
        qint64 detailCounter; // -1: no counter row
        qint64 lines;
    };
    const Case cases[] = {
        { "both ahead of their tables", 40, 90, 3 },
        { "both behind their tables", 1, 2, 3 },
        { "one behind, one ahead", 40, 2, 1 },
        { "no lines use up one id", 40, 90, 0 },
        { "the header's counter missing", -1, 90, 2 },
        { "the lines' counter missing", 40, -1, 2 },
        { "both missing", -1, -1, 2 },
    };
    // The header table holds id 12 and the lines table holds 30 and 31. Counters behind those ids
    // must be passed over by both ways.
    Exec(QStringLiteral("insert into maincheck (id, djtype) values (12, '零售单')"));
    Exec(QStringLiteral("insert into detailcheck (id, checkid) values (30, 12), (31, 12)"));
    // Resets both counter rows, takes the ids one way or the other, and returns the two ids with
    // both counters left behind. The string makes any difference between the two ways visible in
    // the failure message.
    const auto take = [&](const Case& c, bool atOnce) {
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("delete from systemset where mkey='标识' and name=?"), { QString::fromLatin1(table) });
        if (c.mainCounter >= 0)
            PutCounter(QStringLiteral("maincheck"), c.mainCounter);
        if (c.detailCounter >= 0)
            PutCounter(QStringLiteral("detailcheck"), c.detailCounter);
        WriteTransaction tx(m_session.db);
        std::pair<qint64, qint64> ids;
        if (atOnce) {
            ids = NextIdAndRun(m_session.db, QStringLiteral("maincheck"), QStringLiteral("detailcheck"), c.lines);
        } else {
            ids.first = NextId(m_session.db, QStringLiteral("maincheck"));
            ids.second = NextIdRun(m_session.db, QStringLiteral("detailcheck"), c.lines);
        }
        // Rolled back when tx ends: the next case starts from the same rows.
        return QStringLiteral("%1 %2 | %3 %4").arg(ids.first).arg(ids.second).arg(Counter(QStringLiteral("maincheck")), Counter(QStringLiteral("detailcheck")));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString apart = take(c, false);
        EXPECT_EQ(take(c, true), apart);
        // Guards the comparison against both sides being empty and so equal by accident.
        EXPECT_FALSE(apart.isEmpty());
    }
    // The first row of a counter's name is the counter, as for NextId.
    PutCounter(QStringLiteral("maincheck"), 50);
    PutCounter(QStringLiteral("detailcheck"), 60);
    // A second maincheck counter row is put after the first one, at a higher id, holding 500.
    const qint64 later = Count(QStringLiteral("select max(id) + 1 from systemset"));
    Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, '标识', 'maincheck', '500')"), { later });
    WriteTransaction tx(m_session.db);
    // The row put earlier, at 50, is used: the header gets 51, the lines a run of 2 from 61 with
    // the counter left at 62, and the later row keeps 500.
    EXPECT_EQ(NextIdAndRun(m_session.db, QStringLiteral("maincheck"), QStringLiteral("detailcheck"), 2), std::make_pair(qint64(51), qint64(61)));
    EXPECT_EQ(Counter(QStringLiteral("maincheck")), QStringLiteral("51"));
    EXPECT_EQ(Counter(QStringLiteral("detailcheck")), QStringLiteral("62"));
    EXPECT_EQ(Text(QStringLiteral("select f_value from systemset where id=?"), { later }), QStringLiteral("500"));
}

// A document's number, its id and its lines' run taken in one step are
// those of the number and then the ids taken apart, and so are the counter
// rows left behind, whichever of the rows are there and whatever numbers
// documents already hold.
TEST_F(RecordTextTest, ANumberAndIdsTakenAtOnceAreThoseOfTheCalls)
{
    struct Case {
        const char* what;
        const char* prefix;    // nullptr: no prefix row
        qint64 numberCounter;  // -1: no counter row
        qint64 mainCounter;    // -1: no counter row
        qint64 detailCounter;  // -1: no counter row
        qint64 lines;
        // When twice is set, each counter name gets two extra rows, one before it with an id a
        // case variant of the name ("MainCheck") and one after it. The earlier-row cases show the
        // lower id wins.
        bool twice = false; // each counter's name on two more rows, one before it in another case, one after it
    };
    const Case cases[] = {
        { "every row there", "LS", 3, 40, 90, 3 },
        { "every row there and the counters' names twice more", "LS", 3, 40, 90, 3, true },
        { "the next numbers held already", "LS", 6, 40, 90, 3 },
        { "an empty prefix", "", 6, 40, 90, 1 },
        { "the id counters behind their tables", "LS", 3, 1, 2, 2 },
        { "no lines", "LS", 3, 40, 90, 0 },
        { "no number counter", "LS", -1, 40, 90, 2 },
        { "no prefix", nullptr, 3, 40, 90, 2 },
        { "no header counter", "LS", 3, -1, 90, 2 },
        { "no lines' counter", "LS", 3, 40, -1, 2 },
        { "nothing there", nullptr, -1, -1, -1, 2 },
    };
    const QString key = QStringLiteral("自动编号配置");
    const QString counterName = QStringLiteral("单据自动编号当前号码");
    const QString prefixName = QStringLiteral("单据自动编号前缀");
    // The number 'LS000007' and the next one are held with prefix LS, and '000007' without any
    // prefix. So counter 6 with LS gives LS000009, while with an empty prefix it gives 000008.
    Exec(QStringLiteral("insert into maincheck (id, number, djtype) values (12, 'LS000007', '零售单'), (13, 'LS000008', '零售单'), "
                        "(14, '000007', '零售单')"));
    Exec(QStringLiteral("insert into detailcheck (id, checkid) values (30, 12), (31, 12)"));
    const auto take = [&](const Case& c, bool atOnce) {
        // Removes every row either way could read or write, so that both runs start from the same
        // state.
        Exec(QStringLiteral("delete from systemset where (mkey='标识' and name in ('maincheck', 'detailcheck')) or (mkey=? and name in (?, ?))"),
            { key, counterName, prefixName });
        // Under the same ids each time, so that both ways start alike.
        const auto put = [&](qint64 id, const QString& mkey, const QString& name, const QString& value) {
            Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"), { id, mkey, name, value });
        };
        if (c.prefix)
            put(800001, key, prefixName, QString::fromUtf8(c.prefix));
        if (c.numberCounter >= 0)
            put(800002, key, counterName, QString::number(c.numberCounter));
        if (c.mainCounter >= 0)
            put(800003, QStringLiteral("标识"), QStringLiteral("maincheck"), QString::number(c.mainCounter));
        if (c.detailCounter >= 0)
            put(800004, QStringLiteral("标识"), QStringLiteral("detailcheck"), QString::number(c.detailCounter));
        if (c.twice) {
            put(799991, key, counterName, QStringLiteral("20"));
            put(799993, QStringLiteral("标识"), QStringLiteral("MainCheck"), QStringLiteral("60"));
            put(799994, QStringLiteral("标识"), QStringLiteral("DETAILCHECK"), QStringLiteral("95"));
            put(800012, key, counterName, QStringLiteral("30"));
            put(800013, QStringLiteral("标识"), QStringLiteral("maincheck"), QStringLiteral("70"));
            put(800014, QStringLiteral("标识"), QStringLiteral("detailcheck"), QStringLiteral("99"));
        }
        // Rolled back when take returns, so the second way sees exactly what the first saw.
        WriteTransaction tx(m_session.db);
        NumberAndIds taken;
        if (atOnce) {
            taken = NextNumberIdAndRun(m_session.db, QStringLiteral("单据"), QStringLiteral("maincheck"), QStringLiteral("detailcheck"), c.lines);
        } else {
            // The reference way: the number first, then the header id and the lines' run.
            taken.number = AutoNumber(m_session.db, QStringLiteral("单据"), true);
            std::tie(taken.id, taken.firstRun) = NextIdAndRun(m_session.db, QStringLiteral("maincheck"), QStringLiteral("detailcheck"), c.lines);
        }
        // Every row of the set's settings, rolled back when tx ends.
        const QString rows = Text(QStringLiteral("select group_concat(id || ':' || mkey || ':' || name || '=' || ifnull(f_value, '-'), ';') "
                                                 "from (select * from systemset order by id)"));
        return QStringLiteral("%1 %2 %3 | %4").arg(taken.number).arg(taken.id).arg(taken.firstRun).arg(rows);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString apart = take(c, false);
        EXPECT_EQ(take(c, true), apart);
    }
    // The numbers the documents hold are passed over.
    PutSetValue(key, prefixName, QStringLiteral("LS"));
    PutSetValue(key, counterName, QStringLiteral("6"));
    PutCounter(QStringLiteral("maincheck"), 40);
    PutCounter(QStringLiteral("detailcheck"), 90);
    WriteTransaction tx(m_session.db);
    const NumberAndIds taken
        = NextNumberIdAndRun(m_session.db, QStringLiteral("单据"), QStringLiteral("maincheck"), QStringLiteral("detailcheck"), 3);
    // LS000007 and LS000008 are held, so the number is LS000009 and the counter moves to 9. The id
    // is 41, and the run of 3 is 91 to 93.
    EXPECT_EQ(taken.number, QStringLiteral("LS000009"));
    EXPECT_EQ(taken.id, 41);
    EXPECT_EQ(taken.firstRun, 91);
    EXPECT_EQ(SetValue(key, counterName), QStringLiteral("9"));
    EXPECT_EQ(Counter(QStringLiteral("maincheck")), QStringLiteral("41"));
    EXPECT_EQ(Counter(QStringLiteral("detailcheck")), QStringLiteral("93"));
}

// One AutoNumber case: which setting rows exist beforehand, whether the prefix row may be created,
// and the number expected.
struct NumberCase {
    const char* prefix;  // nullptr: no prefix row
    qint64 counter;      // -1: no counter row
    bool createPrefix;
    const char* number;
};

// The counter is raised by one and written, padded to six digits and put after the prefix. For
// example, 9 gives "SP000010". A number that needs more digits is not cut: 999999 gives "1000000".
TEST_F(RecordTextTest, AutoNumberPadsToSixDigits)
{
    const NumberCase cases[] = {
        { "SP", 9, false, "SP000010" },
        { "DJ", 9, true, "DJ000010" },
        { "LS", 26, false, "LS000027" },
        { "", 999999, false, "1000000" },
        { "", 1234566, false, "1234567" },
        { nullptr, -1, false, "000001" },
        { nullptr, -1, true, "000001" },
    };
    const QString key = QStringLiteral("自动编号配置");
    const QString counterName = QStringLiteral("商品自动编号当前号码");
    const QString prefixName = QStringLiteral("商品自动编号前缀");
    // With no prefix row and no counter row the result is "000001", and a counter row holding 1 is
    // created. A prefix row appears only if one was there or createPrefix is true.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.number);
        Exec(QStringLiteral("delete from systemset where mkey=? and name in (?, ?)"), { key, counterName, prefixName });
        if (c.prefix)
            PutSetValue(key, prefixName, QString::fromUtf8(c.prefix));
        if (c.counter >= 0)
            PutSetValue(key, counterName, QString::number(c.counter));
        // Each case is committed, so the rows it makes stay until the delete at the top of the
        // next iteration.
        WriteTransaction tx(m_session.db);
        EXPECT_EQ(AutoNumber(m_session.db, QStringLiteral("商品"), c.createPrefix), QString::fromUtf8(c.number));
        EXPECT_EQ(SetValue(key, counterName), QString::number(c.counter < 0 ? 1 : c.counter + 1));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from systemset where mkey=? and name=?"), { key, prefixName }),
                  (c.prefix || c.createPrefix) ? 1 : 0);
        tx.Commit();
    }
}

// When a number is already held in the kind's table, the counter moves on to the first free
// number. It stops there, even if later numbers are also held: counter 2 with 3, 4 and 6 held
// gives 5.
TEST_F(RecordTextTest, AutoNumberPassesOverNumbersAlreadyHeld)
{
    struct Case {
        const char* kind;
        const char* prefix;
        qint64 counter;
        const char* table;
        QStringList held;
        const char* number;
    };
    const Case cases[] = {
        { "单据", "", 2, "maincheck", { "000003", "000004", "000006" }, "000005" },
        { "商品", "SP", 9, "goods", { "SP000010" }, "SP000011" },
        { "零售客户", "LS", 0, "customer", { "LS000001", "LS000002" }, "LS000003" },
        { "单据", "", 7, "maincheck", {}, "000008" },
    };
    const QString key = QStringLiteral("自动编号配置");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const QString kind = QString::fromUtf8(c.kind);
        const QString table = QString::fromUtf8(c.table);
        // The kind's table is emptied, so only the numbers of this case are held.
        Exec(QStringLiteral("delete from %1").arg(table));
        for (int i = 0; i < c.held.size(); ++i)
            Exec(QStringLiteral("insert into %1 (id, number) values (?, ?)").arg(table), { 900 + i, c.held.at(i) });
        PutSetValue(key, kind + QStringLiteral("自动编号前缀"), QString::fromUtf8(c.prefix));
        PutSetValue(key, kind + QStringLiteral("自动编号当前号码"), QString::number(c.counter));
        WriteTransaction tx(m_session.db);
        EXPECT_EQ(AutoNumber(m_session.db, kind, false), QString::fromUtf8(c.number));
        // The counter is left at the numeric part of the number handed out. For example, for
        // "LS000003" it is 3, not 1.
        EXPECT_EQ(SetValue(key, kind + QStringLiteral("自动编号当前号码")).toLongLong(),
                  QString::fromUtf8(c.number).mid(QString::fromUtf8(c.prefix).size()).toLongLong())
            << "the counter stays at the number given";
        tx.Commit();
    }
}

// EntryTables finds a window's header table and lines table by the window's name. A window with
// one table gives an empty detail name.
TEST_F(RecordTextTest, EntryTablesFromWriteset)
{
    const EntryTableNames sale = EntryTables(QStringLiteral("零售单录入"));
    EXPECT_EQ(sale.main, QStringLiteral("maincheck"));
    EXPECT_EQ(sale.detail, QStringLiteral("detailcheck"));
    EXPECT_EQ(EntryTables(QStringLiteral("镜片录入")).main, QStringLiteral("goods"));
    EXPECT_EQ(EntryTables(QStringLiteral("镜片录入")).detail, QString());
    EXPECT_EQ(EntryTables(QStringLiteral("没有此窗口录入")).main, QString());
    // A name containing quotes is matched as plain text and finds no window.
    EXPECT_EQ(EntryTables(QStringLiteral("x' or '1'='1")).main, QString());
}

// Two sessions (two connections on two threads) saving documents at once
// never get the same id or number.
TEST_F(RecordTextTest, TwoSessionsSavingAtOnceGetDistinctIdsAndNumbers)
{
    // Two threads each save 25 purchase documents of two lines. That is 50 documents and 100
    // lines, all of which must get distinct ids, and numbers distinct across the documents.
    constexpr int kSaves = 25;
    QStringList answers[2];
    // The one goods row that both lines of every document name.
    Insert(QStringLiteral("goods"), { { "id", 1 }, { "name", QStringLiteral("镜架") } }); // the goods the lines name
    const QString line = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=2|^|je=^=2");
    RunOnThreads(2, [this, &answers, line](int t) {
        // Each thread opens its own connection under its own name, because a Qt database
        // connection is used only from the thread that made it.
        const QString connection = QStringLiteral("writer_thread_%1").arg(t);
        {
            Session s;
            s.db = Open(connection);
            s.SessionUser = QStringLiteral("超级用户");
            s.SessionDate = QStringLiteral("2024-03-01"); // as the login gives every session
            for (int i = 0; i < kSaves; ++i)
                answers[t] << writecheckinfo(s, { QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(),
                                                  QStringLiteral("djtype=^=进货单|^|ifcheck=^=false"),
                                                  line + QStringLiteral("&^&") + line, QStringLiteral("true"), QStringLiteral("false") });
            s.db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    });
    // Each answer carries the saved document's id, and the 50 answers must hold 50 distinct ids.
    ExpectDistinctIds({ answers[0], answers[1] }, 2 * kSaves);
    EXPECT_EQ(Count(QStringLiteral("select count(distinct number) from maincheck")), 2 * kSaves);
    // 4 * 25 = 100 line rows in all, each with its own id.
    EXPECT_EQ(Count(QStringLiteral("select count(distinct id) from detailcheck")), 4 * kSaves);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck")), 4 * kSaves);
}

} // namespace
