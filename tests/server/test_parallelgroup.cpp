// Large grouped selects run in parts on several readers: which statements
// split, and that a split statement answers exactly the rows, types and
// order of the whole statement.
#include "queries/exactsum.h"
#include "queries/groupsplit.h"
#include "queries/parallelgroup.h"
#include "datadir.h"
#include "reportindexes.h"
#include "schema.h"

#include "../common/reportcompose.h"
#include "../../bench/shopset_chain.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Tells GroupSplit::Analyse which column is a table's integer key: "id" for g and m, and an empty
// name for every other table, so in the first suite d and s are given none.
QString IntegerKeyOfTestTables(const QString& table)
{
    return table == QLatin1String("g") || table == QLatin1String("m") ? QStringLiteral("id") : QString();
}

// One shape of statement, and whether Analyse is expected to return a plan for it.
struct SplitCase {
    const char* sql;
    bool splits;
};

class GroupSplitCases : public testing::TestWithParam<SplitCase> {};

// Passes when Analyse yields a plan exactly for the cases marked splits; the statement is streamed
// into the message so that a failure names its case.
TEST_P(GroupSplitCases, SplitsOnlyWhatMergesBackExactly)
{
    const SplitCase c = GetParam();
    EXPECT_EQ(GroupSplit::Analyse(QString::fromUtf8(c.sql), IntegerKeyOfTestTables).has_value(), c.splits) << c.sql;
}

// The first eight cases split. They cover group keys of g, m or an alias of m, count and total
// beside sum, a left join with a bracketed "or", "group by" inside a string literal, and values
// that are functions of the group terms or constants. The rest do not split: having, limit, avg,
// sum distinct, a ratio of sums, an ungrouped column or a function of one, random(), date('now'),
// a bound parameter, ordering by a non-key column or by the key descending, a subquery, collate, a
// real comment, no group by, select distinct, a subquery in from, and union.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GroupSplitCases,
    testing::Values(
        SplitCase { "select g.id,g.code,sum(d.je) as je from m,d,g where d.mid=m.id and g.id=d.gid group by g.id order by je desc", true },
        SplitCase { "select g.brand,count(*),total(d.je) from m,d,g where d.mid=m.id and g.id=d.gid group by g.brand order by 1", true },
        SplitCase { "select x.kind, sum(d.je) from m x, d where d.mid=x.id group by x.kind order by 2", true },
        SplitCase { "select m.store,sum(d.qty) from m,d left join g on g.id=d.gid where (m.kind='a' or m.kind='b') group by m.store", true },
        SplitCase { "select g.id,sum(d.je) as je from m,d,g where m.note='-- where group by' and g.id=d.gid group by g.id", true },
        // values of the group terms: functions of them and constants
        SplitCase { "select m.rq,substr(m.rq,1,7) as yf,sum(d.je) as je from m,d where d.mid=m.id group by m.rq order by m.rq", true },
        SplitCase { "select g.brand,upper(g.brand)||'-' as b,'合计' as t,0 as z,sum(d.je) from m,d,g where g.id=d.gid group by g.brand", true },
        SplitCase { "select m.rq,cast(substr(m.rq,6,2) as integer) as mm,sum(d.je) from m,d where d.mid=m.id group by m.rq", true },
        // what the merge cannot follow
        SplitCase { "select g.id,sum(d.je) from m,d,g where g.id=d.gid group by g.id having sum(d.je)>0", false },
        SplitCase { "select g.id,sum(d.je) from m,d,g where g.id=d.gid group by g.id limit 10", false },
        SplitCase { "select g.id,avg(d.je) from m,d,g where g.id=d.gid group by g.id", false },
        SplitCase { "select g.id,sum(distinct d.je) from m,d,g where g.id=d.gid group by g.id", false },
        SplitCase { "select g.id,sum(d.je)/sum(d.n) from m,d,g where g.id=d.gid group by g.id", false },
        SplitCase { "select g.id,m.rq,sum(d.je) from m,d,g where g.id=d.gid group by g.id", false },
        SplitCase { "select m.rq,substr(m.note,1,7),sum(d.je) from m,d where d.mid=m.id group by m.rq", false },
        SplitCase { "select rq,substr(x.rq,1,7),sum(d.je) from m,d,m x where d.mid=m.id group by rq", false },
        SplitCase { "select m.rq,random(),sum(d.je) from m,d where d.mid=m.id group by m.rq", false },
        SplitCase { "select m.rq,date('now'),sum(d.je) from m,d where d.mid=m.id group by m.rq", false },
        SplitCase { "select m.rq,substr(m.rq,1,?),sum(d.je) from m,d where d.mid=m.id group by m.rq", false },
        SplitCase { "select g.id,sum(d.je) from m,d,g where g.id=d.gid group by g.id order by g.code", false },
        SplitCase { "select g.id,sum(d.je) from m,d,g where g.id=d.gid group by g.id order by g.id desc", false },
        SplitCase { "select g.id,(select count(*) from d) from m,d,g where g.id=d.gid group by g.id", false },
        SplitCase { "select g.brand,sum(d.je) from m,d,g where g.id=d.gid group by g.brand collate nocase", false },
        SplitCase { "select g.id,sum(d.je) from m,d,g where g.id=d.gid -- note\n group by g.id", false },
        SplitCase { "select sum(d.je) from m,d", false },
        SplitCase { "select distinct g.brand,sum(d.je) from m,d,g where g.id=d.gid group by g.brand", false },
        SplitCase { "select g.id,sum(d.je) from (select * from m) t,d,g where g.id=d.gid group by g.id", false },
        SplitCase { "select g.id,sum(d.je) from m,d,g group by g.id union select 1,2", false }));

// Column names and declared types given to Analyse in the narrowing cases; an unknown table gets
// an empty list. The d listed here has a text code column, which the g.id=d.code case joins on,
// while the d that ParallelGroupTest creates has qty in its place.
QList<std::pair<QString, QString>> ColumnsOfTestTables(const QString& table)
{
    if (table == QLatin1String("m"))
        return { { "id", "INTEGER" }, { "kind", "TEXT" }, { "ok", "TEXT" }, { "store", "INTEGER" } };
    if (table == QLatin1String("d"))
        return { { "id", "INTEGER" }, { "mid", "INTEGER" }, { "gid", "INTEGER" }, { "n", "REAL" }, { "je", "REAL" }, { "code", "TEXT" } };
    if (table == QLatin1String("g"))
        return { { "id", "INTEGER" }, { "code", "TEXT" }, { "name", "TEXT" }, { "brand", "TEXT" } };
    if (table == QLatin1String("s"))
        return { { "id", "INTEGER" }, { "name", "TEXT" } };
    return {};
}

// Gives "id" as the integer key of each table ColumnsOfTestTables knows (m, d, g and s) and an
// empty name otherwise, so unlike IntegerKeyOfTestTables, d and s have a key here.
QString IntegerKeyOfAll(const QString& table)
{
    return ColumnsOfTestTables(table).isEmpty() ? QString() : QStringLiteral("id");
}

// A statement and the exact text of its partial select over one range of m.
struct NarrowCase {
    const char* sql;
    const char* partial; // of the rows of m with rowids 1 to 9
};

class GroupSplitNarrowing : public testing::TestWithParam<NarrowCase> {};

// The partial selects read a table's columns by the group key later, leave
// out the joins nothing else reads, and keep every join something does.
TEST_P(GroupSplitNarrowing, PartialsLeaveOutOnlyWhatNothingReads)
{
    const NarrowCase c = GetParam();
    // Unlike the first suite, Analyse gets each table's columns as well as an integer key for all
    // four tables.
    const std::optional<GroupSplit::Plan> plan = GroupSplit::Analyse(QString::fromUtf8(c.sql), IntegerKeyOfAll, ColumnsOfTestTables);
    ASSERT_TRUE(plan.has_value()) << c.sql;
    // Partial(1, 10) covers m rowids 1 to 9. The expected texts show the half-open bound
    // m.rowid>=1 and m.rowid<10 added after the bracketed where part, the group key appended as
    // the last column, and columns that are read later by the key left as null.
    EXPECT_EQ(plan->Partial(1, 10).toStdString(), std::string(c.partial)) << c.sql;
}

// The lines added up outside SQLite come from the same narrowed from list
// and where part, the fetched columns null, the key the joined column.
TEST(GroupSplitLines, UngroupedFormReadsWhatThePartialsRead)
{
    // With count(*) and a left join of s that nothing reads, the lines select drops g and s. It
    // turns sum(d.je) into d.je and count(*) into the constant 1 named "count(*)", and ends with
    // d.gid, the column g.id was joined to.
    const std::optional<GroupSplit::Plan> plan = GroupSplit::Analyse(
        QStringLiteral("select g.id,g.code,sum(d.je) as je,count(*) from m,d,g left join s on s.id=m.store "
                       "where m.ok='true' and d.mid=m.id and g.id=d.gid group by g.id"),
        IntegerKeyOfAll, ColumnsOfTestTables);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->Lines(1, 10).toStdString(),
              std::string("select null,null,d.je as je,1 as \"count(*)\",d.gid from m,d where (m.ok='true' and d.mid=m.id) and "
                          "m.rowid>=1 and m.rowid<10"));
    // lineKeys holds zero-based positions of key columns in the lines select: the columns are
    // null, null, d.je, 1 and d.gid, which puts the key at 4.
    EXPECT_EQ(plan->lineKeys, QList<int>({ 4 }));
}

// The first case drops g, which is read only by its key, and g.id=d.gid maps that key to d.gid. It
// also drops s, whose join nothing reads. Each later case keeps the join named in the comment
// above it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GroupSplitNarrowing,
    testing::Values(
        NarrowCase { "select g.id,g.code,sum(d.je) as je from m,d,g left join s on s.id=ifnull(nullif(m.store,0),m.id) "
                     "where m.ok='true' and d.mid=m.id and g.id=d.gid group by g.id",
                     "select null,null,sum(d.je) as je,d.gid from m,d where (m.ok='true' and d.mid=m.id) and m.rowid>=1 and "
                     "m.rowid<10 group by d.gid" },
        // the goods' own condition, an unqualified column of theirs, a text
        // join column: the goods stay joined
        NarrowCase { "select g.id,g.code,sum(d.je) from m,d,g where d.mid=m.id and g.id=d.gid and g.brand='x' group by g.id",
                     "select null,null,sum(d.je),g.id from m,d,g where (d.mid=m.id and g.id=d.gid and g.brand='x') and "
                     "m.rowid>=1 and m.rowid<10 group by g.id" },
        NarrowCase { "select g.id,g.code,sum(d.je) from m,d,g where d.mid=m.id and g.id=d.gid and brand='x' group by g.id",
                     "select null,null,sum(d.je),g.id from m,d,g where (d.mid=m.id and g.id=d.gid and brand='x') and "
                     "m.rowid>=1 and m.rowid<10 group by g.id" },
        NarrowCase { "select g.id,g.code,sum(d.je) from m,d,g where d.mid=m.id and g.id=d.code group by g.id",
                     "select null,null,sum(d.je),g.id from m,d,g where (d.mid=m.id and g.id=d.code) and "
                     "m.rowid>=1 and m.rowid<10 group by g.id" },
        // an "or" in the where part keeps its joins
        NarrowCase { "select g.id,sum(d.je) from m,d,g where d.mid=m.id and g.id=d.gid or m.ok='x' group by g.id",
                     "select null,sum(d.je),g.id from m,d,g where (d.mid=m.id and g.id=d.gid or m.ok='x') and "
                     "m.rowid>=1 and m.rowid<10 group by g.id" },
        // a store that is read stays, and so does one joined on another column
        NarrowCase { "select s.name,sum(d.je) from m,d left join s on s.id=m.store where d.mid=m.id group by s.name",
                     "select s.name,sum(d.je),s.name from m,d left join s on s.id=m.store where (d.mid=m.id) and "
                     "m.rowid>=1 and m.rowid<10 group by s.name" },
        NarrowCase { "select m.kind,sum(d.je) from m,d left join s on s.name=m.kind where d.mid=m.id group by m.kind",
                     "select m.kind,sum(d.je),m.kind from m,d left join s on s.name=m.kind where (d.mid=m.id) and "
                     "m.rowid>=1 and m.rowid<10 group by m.kind" }));

// A file of documents, lines and goods: integer and real figures, empty
// amounts, goods without a brand, many equal sums, lines of goods that are
// gone or never named, stores of some documents.
class ParallelGroupTest : public testing::Test {
protected:
    // Builds set.db on a connection of its own, then opens the connection the tests use; the rows
    // come from a fixed seed, so every run sees the same data.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("set.db"));
        {
            // A separate named connection for building; it is removed once its scope ends, before
            // the session connection opens the same file.
            QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pg-make"));
            make.setDatabaseName(path);
            ASSERT_TRUE(make.open());
            QSqlQuery q(make);
            // s holds stores 1, 2 and 4 only, while m.store is drawn from 1 to 5, so documents of
            // stores 3 and 5 find no s row in the left joins.
            for (const char* sql :
                 { "create table m (id INTEGER PRIMARY KEY, kind TEXT, ok TEXT, store INTEGER)",
                   "create table d (id INTEGER PRIMARY KEY, mid INTEGER, gid INTEGER, n REAL, je REAL, qty INTEGER)",
                   "create table g (id INTEGER PRIMARY KEY, code TEXT, name TEXT, brand TEXT)",
                   "create table s (id INTEGER PRIMARY KEY, name TEXT)",
                   "insert into s values (1, '总店'), (2, '一分店'), (4, '三分店')" })
                ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
            // One transaction around all the inserts, committed after the loops, so the thousands
            // of rows are written together.
            make.transaction();
            for (int i = 1; i <= 300; ++i)
                q.exec(QStringLiteral("insert into g values (%1, 'G%2', '商品%1', %3)")
                           .arg(i)
                           .arg(i % 37, 3, 10, QLatin1Char('0'))
                           .arg(i % 11 == 0 ? QStringLiteral("null") : QStringLiteral("'牌%1'").arg(i % 7)));
            quint32 seed = 7;
            // next(below) takes one 32-bit linear congruential step and drops the low 8 bits
            // before reducing to 0..below-1. The seed is captured by reference, so every draw
            // advances the one sequence in call order.
            auto next = [&seed](int below) {
                seed = seed * 1103515245u + 12345u;
                return int((seed >> 8) % unsigned(below));
            };
            int line = 0;
            for (int i = 1; i <= 3000; ++i) {
                // 3000 documents. Kind is a, b or c. ok is 'false' when next(10) draws 0, about
                // one in ten, else 'true'. Store is 1 to 5.
                q.exec(QStringLiteral("insert into m values (%1, '%2', '%3', %4)")
                           .arg(i)
                           .arg(QChar(QLatin1Char('a' + next(3))))
                           .arg(next(10) ? QStringLiteral("true") : QStringLiteral("false"))
                           .arg(1 + next(5)));
                // next(6) gives 0..5 and the loop counts down to 0 inclusive, so each document
                // gets 1 to 6 lines, numbered by line across all documents.
                for (int l = next(6); l >= 0; --l) {
                    const int je = next(40);
                    // gid is null when next(50) draws 0, else 1 to 305, so 301 to 305 name goods
                    // missing from g. n is 0, 0.5, 1 or 1.5. je is null when 0 was drawn, else
                    // je*0.25, at most 39*0.25 = 9.75. qty is 0, 1 or 2.
                    q.exec(QStringLiteral("insert into d values (%1, %2, %3, %4, %5, %6)")
                               .arg(++line)
                               .arg(i)
                               .arg(next(50) == 0 ? QStringLiteral("null") : QString::number(1 + next(305)))
                               .arg(next(4) * 0.5)
                               .arg(je == 0 ? QStringLiteral("null") : QString::number(je * 0.25))
                               .arg(next(3)));
                }
            }
            make.commit();
        }
        // Runs after the building connection's handles have left scope, so no object still uses
        // it.
        QSqlDatabase::removeDatabase(QStringLiteral("pg-make"));
        QString error;
        // The connection every test uses; its error text is reported if it does not open.
        m_db = OpenDatabaseFile(path, QStringLiteral("pg-session"), &error);
        ASSERT_TRUE(m_db.isOpen()) << error.toStdString();
        // Installed on this connection as on the server's sessions, so RunWhole and Run both see
        // the same functions.
        ASSERT_TRUE(InstallExactSums(m_db)) << "as the server's sessions";
    }

    void TearDown() override
    {
        // Closes and drops the last handle before removeDatabase, which Qt expects to find no
        // longer in use.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pg-session"));
    }

    // Runs the statement unsplit as the reference answer. It uses EXPECT_TRUE rather than
    // ASSERT_TRUE because gtest's fatal assertions only work in functions returning void.
    ParallelGroup::Result Whole(const QString& sql)
    {
        ParallelGroup::Result r;
        QString error;
        EXPECT_TRUE(ParallelGroup::RunWhole(m_db, sql, &r, &error)) << error.toStdString();
        return r;
    }

    // Deleted with the fixture, together with set.db inside it.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

TEST_F(ParallelGroupTest, SplitStatementsAnswerWhatTheWholeStatementAnswers)
{
    // With fewer than two parts no statement runs split, so there is nothing to compare.
    if (ParallelGroup::Parts() < 2)
        GTEST_SKIP() << "one processor: nothing runs in parts";
    // Each statement covers what the comment above it names. No expected values are written down:
    // each split answer is compared with RunWhole's answer on the same connection.
    for (const char* text :
         { // ties in the order keep the order of the group keys
           "select g.id,g.code,g.name,sum(d.n) as n,sum(d.je) as je,sum(d.qty) as q,count(*) as c,total(d.je) as t "
           "from m,d,g where m.ok='true' and d.mid=m.id and g.id=d.gid group by g.id order by q desc",
           "select g.id,g.code,sum(d.qty) as q from m,d,g where d.mid=m.id and g.id=d.gid group by g.id order by g.code,q",
           "select g.id,sum(d.qty) as q,count(*) as c from m,d,g where d.mid=m.id and g.id=d.gid group by g.id order by q desc,c desc",
           "select g.id,sum(d.qty) as q from m,d,g where d.mid=m.id and g.id=d.gid group by g.id order by q",
           // a text key with empty ones, counted amounts
           "select g.brand,sum(d.je) as je,count(d.je) from m,d,g where d.mid=m.id and g.id=d.gid group by g.brand order by g.brand",
           // no order; an "or" in the where part
           "select m.store,sum(d.qty) from m,d left join g on g.id=d.gid where d.mid=m.id and m.kind='a' or m.kind='b' "
           "and d.mid=m.id group by m.store",
           "select x.kind,sum(d.je) from m x,d where d.mid=x.id group by x.kind order by 2",
           // groups whose amounts are all empty, and no group at all
           "select g.id,sum(d.je) as je from m,d,g where d.mid=m.id and g.id=d.gid and d.je is null group by g.id order by g.id",
           "select g.id,sum(d.je) as je from m,d,g where d.mid=m.id and g.id=d.gid and 1=0 group by g.id",
           // expressions as group terms and as what is added; text that
           // reads as a number and text that does not; a name in quotes
           "select g.brand,(m.store=2) as two,sum(case when d.qty<>0 then 1 else 0 end) as lines,sum(d.n*2),sum(\"d\".\"je\") "
           "from m,d,g where d.mid=m.id and g.id=d.gid group by g.brand,(m.store=2) order by g.brand",
           "select m.kind,sum(case when d.qty=1 then '2' when d.qty=2 then 'x' else d.qty end) as t,count(d.je),count(*) "
           "from m,d where d.mid=m.id group by m.kind",
           // integers beyond a double's 53 bits with halves among them: one
           // rounding of the exact sum, as SQLite's exact sum() gives it
           "select m.id,sum(case when d.qty=0 then 576460752303423489 when d.qty=1 then 0.5 else -d.qty end) as big,"
           "total(case when d.qty=0 then -576460752303423489 else d.qty end) from m,d where d.mid=m.id group by m.id",
           // amounts of far apart sizes, whose exact sum needs more than two
           // partials, and groups where an infinity meets finite amounts
           "select m.store,sum(case when d.qty=0 then 1e16 when d.qty=1 then 1e-16 else 0.1 end) as far,"
           "sum(case when d.je=9.75 then 9e999 else d.n end) as inf from m,d where d.mid=m.id group by m.store",
           // the goods read by the key, their join and the stores' left out
           "select g.id,g.code,g.name,sum(d.je) as je,sum(d.qty) as q from m,d,g left join s on s.id=ifnull(nullif(m.store,3),1) "
           "where m.ok='true' and d.mid=m.id and g.id=d.gid group by g.id order by je desc",
           "select g.id,g.brand,s.name,sum(d.qty) as q from m,d,g left join s on s.id=m.store "
           "where d.mid=m.id and g.id=d.gid group by g.id,s.id order by q desc,1,3",
           "select g.id,g.code,sum(d.je) as je from m,d left join g on g.id=d.gid where d.mid=m.id group by g.id order by je",
           "select s.id,s.name,count(*) as c from m left join s on s.id=m.store,d where d.mid=m.id group by s.id",
           // values the group terms decide: functions of them and constants
           "select m.kind,upper(m.kind)||'-'||substr(m.kind,1,1) as k,'合计' as t,0 as z,sum(d.je) as je "
           "from m,d where d.mid=m.id group by m.kind order by m.kind",
           "select m.store,m.kind,m.store*10 as s10,sum(d.qty) as q from m,d where d.mid=m.id group by m.store,m.kind order by q desc,1,2" }) {
        const QString sql = QString::fromUtf8(text);
        const ParallelGroup::Result whole = Whole(sql);
        ParallelGroup::Result split;
        // Passing 1 as the fourth argument, unlike the default used in the next test, lets these
        // 3,000 documents be split. A false return fails the case, so every statement in this list
        // must split.
        ASSERT_TRUE(ParallelGroup::Run(m_db, sql, &split, 1)) << text;
        ASSERT_EQ(split.record.count(), whole.record.count()) << text;
        // The names, source tables and types of the columns must match, not only the values.
        for (int c = 0; c < whole.record.count(); ++c) {
            EXPECT_EQ(split.record.fieldName(c), whole.record.fieldName(c)) << text;
            EXPECT_EQ(split.record.field(c).tableName(), whole.record.field(c).tableName()) << text;
            EXPECT_EQ(split.record.field(c).metaType(), whole.record.field(c).metaType()) << text;
        }
        // Same row count, then cell by cell in row order, so a split answer that orders ties
        // differently fails.
        ASSERT_EQ(split.rows.size(), whole.rows.size()) << text;
        for (qsizetype r = 0; r < whole.rows.size(); ++r)
            for (int c = 0; c < whole.record.count(); ++c) {
                const QVariant& a = split.rows[r][c];
                const QVariant& b = whole.rows[r][c];
                // Null first, then type, then value: a real 2.0 where the whole statement gives
                // the integer 2 fails on the type.
                ASSERT_EQ(a.isNull(), b.isNull()) << text << " row " << r << " column " << c;
                if (!b.isNull()) {
                    ASSERT_EQ(a.metaType(), b.metaType()) << text << " row " << r << " column " << c;
                    ASSERT_EQ(a, b) << text << " row " << r << " column " << c;
                }
            }
    }
}

TEST_F(ParallelGroupTest, SmallStatementsErrorsAndOpenTransactionsRunWhole)
{
    const QString sql = QStringLiteral("select g.id,sum(d.je) from m,d,g where d.mid=m.id and g.id=d.gid group by g.id");
    ParallelGroup::Result r;
    // Without the fourth argument the default size bound applies, and false from Run means the
    // statement was not split.
    EXPECT_FALSE(ParallelGroup::Run(m_db, sql, &r)) << "3,000 documents are below the size worth splitting";
    EXPECT_FALSE(ParallelGroup::Run(m_db, QStringLiteral("select g.id,sum(d.nothere) from m,d,g group by g.id"), &r, 1))
        << "a statement that fails runs whole, which reports its error";
    // Changes of the session's own open transaction are not seen by other
    // readers.
    QSqlQuery q(m_db);
    // An uncommitted update on the session itself: the other readers would see the old amounts, so
    // Run must decline to split.
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(q.exec(QStringLiteral("update d set je=je+1")));
    EXPECT_FALSE(ParallelGroup::Run(m_db, sql, &r, 1));
    ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    // After the rollback the same statement splits again, wherever there are at least two parts.
    if (ParallelGroup::Parts() >= 2) {
        EXPECT_TRUE(ParallelGroup::Run(m_db, sql, &r, 1));
    }
}

// The monthly sales report as the report window composes it, over a small
// generated chain: its month column is a function of the day it groups by,
// and split into parts it answers the rows of the whole statement, row for
// row and value for value.
TEST(ParallelGroupReports, MonthlySalesReportSplitEqualsWhole)
{
    if (ParallelGroup::Parts() < 2)
        GTEST_SKIP() << "one processor: nothing runs in parts";
    QTemporaryDir dir;
    // Scripts are read from the source tree's data folder, and data files are written into the
    // temporary dir.
    SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
    SetDataDir(dir.path());
    QString error;
    // local.db is built from the scripts and handed to the composer below; chain.db is a copy of
    // the template.
    ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("local"), dir.filePath(QStringLiteral("local.db")), &error)) << error.toStdString();
    ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
    const QString chainPath = dir.filePath(QStringLiteral("chain.db"));
    ASSERT_TRUE(QFile::copy(TemplatePath(), chainPath));
    // Owner read and write on the copy, since MakeChain writes the generated chain into it.
    QFile(chainPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSqlDatabase local = OpenDatabaseFile(dir.filePath(QStringLiteral("local.db")), QStringLiteral("pg-local"), &error);
        QSqlDatabase chain = OpenDatabaseFile(chainPath, QStringLiteral("pg-chain"), &error);
        ASSERT_TRUE(local.isOpen() && chain.isOpen()) << error.toStdString();
        // Fills the copy with a small generated chain, then installs the exact sums as the
        // server's sessions have them.
        ShopSet::MakeChain(chain, ShopSet::ChainSize::Small());
        ASSERT_TRUE(InstallExactSums(chain));
        ReportCompose::Input in;
        in.business = chain;
        // Composes the named report's statement for the chain, as the report window does.
        const QString sql = ReportCompose::Composer(local, QStringLiteral("销售月报查询")).Compose(in).statement;
        // The month column substr(maincheck.rq,1,7) is a function of the day the report groups by;
        // this check fails if the composed statement no longer has it.
        ASSERT_TRUE(sql.contains(QStringLiteral("substr(maincheck.rq,1,7)"))) << sql.toStdString();

        ParallelGroup::Result whole, split;
        ASSERT_TRUE(ParallelGroup::RunWhole(chain, sql, &whole, &error)) << error.toStdString();
        // More than 30 day rows, so the split has several groups to merge.
        ASSERT_GT(whole.rows.size(), 30) << "a day's row for each day of sales";
        // Threshold 1, as in the fixture test, so the chain's documents are split.
        ASSERT_TRUE(ParallelGroup::Run(chain, sql, &split, 1)) << sql.toStdString();
        ASSERT_EQ(split.record.count(), whole.record.count());
        for (int c = 0; c < whole.record.count(); ++c) {
            EXPECT_EQ(split.record.fieldName(c), whole.record.fieldName(c));
            EXPECT_EQ(split.record.field(c).metaType(), whole.record.field(c).metaType()) << c;
        }
        ASSERT_EQ(split.rows.size(), whole.rows.size());
        for (qsizetype r = 0; r < whole.rows.size(); ++r)
            for (int c = 0; c < whole.record.count(); ++c) {
                const QVariant& a = split.rows[r][c];
                const QVariant& b = whole.rows[r][c];
                ASSERT_EQ(a.isNull(), b.isNull()) << "row " << r << " column " << c;
                if (!b.isNull()) {
                    ASSERT_EQ(a.metaType(), b.metaType()) << "row " << r << " column " << c;
                    ASSERT_EQ(a, b) << "row " << r << " column " << c;
                }
            }
    }
    // Runs after both connections have left scope.
    QSqlDatabase::removeDatabase(QStringLiteral("pg-local"));
    QSqlDatabase::removeDatabase(QStringLiteral("pg-chain"));
    // Clears the folders set above, so later tests do not use this temporary dir, which is removed
    // when the function ends.
    SetScriptDir(QString());
    SetDataDir(QString());
}

} // namespace
