// stocklines: the lines of documents added up per phase, goods key, type and
// store case in one pass, against the same sums over the join of every line
// with each store it counts in; on the session and in parts on readers.
#include "queries/exactsum.h"
#include "queries/snapshotreaders.h"
#include "queries/stocklines.h"
#include "schema.h"
#include "sqltext.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Every SQL text here holds Chinese literals, so it passes through this conversion from UTF-8
// before it reaches the queries.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The documents by phase (0 before 2024-03-01, 1 up to 2024-03-31), type and
// whether they move in their two stores apart; the goods keyed by brand;
// the stores but the third.
const char* const kDocs = "select id,case when rq<'2024-03-01' then 0 when rq<='2024-03-31' then 1 end,djtype,"
                          "djtype in ('同价调拨单','拆装/生产单'),jhstoreid,chstoreid,jpstoreid,jpstoreid>0,jjstoreid,jjstoreid>0 "
                          "from maincheck where ifcheck='true'";
// Columns: id, the key (goods 4 have a NULL key and goods 5 an empty one), then a lens flag and a
// frame flag; the two flags decide whether jpstoreid or jjstoreid takes the place of chstoreid, as
// in JoinedSums.
const char* const kGoods = "select id,pm,class like '/镜片%',class like '/镜架%' from goods";
// Store 3 exists but is left out, matching store.id<>3 in JoinedSums; store 9 is not in the table
// at all, so lines pointing at 3, 9, NULL or 0 add nothing for that store.
const char* const kStores = "select id from store where id<>3";

// The same over the join: one row per line and store it counts in.
QString JoinedSums(const QString& docCondition = QStringLiteral("1"))
{
    // Dates map as 2024-02-10 → 0, 2024-03-05 → 1, 2024-04-02 → NULL; NULL dates give NULL too,
    // and the "is not null" filter drops both.
    const QString docs = S("case when rq<'2024-03-01' then 0 when rq<='2024-03-31' then 1 end");
    // Only these two types get real isout/isin flags; every other type gets 0 and 0, so its
    // in-store and out-store rows fall into one group.
    const QString flagged = S("djtype in ('同价调拨单','拆装/生产单')");
    // A line joins its in-store and one out-store: jpstoreid for lens goods when above 0,
    // jjstoreid for frame goods when above 0, else chstoreid. For jhstoreid=1, chstoreid=2,
    // jpstoreid=4, a lens line joins stores 1 and 4, not 2. Because this is an IN list, a document
    // whose two stores are one joins that store once. coalesce turns a comparison with a NULL
    // store into 0. The last two sums count the lines with any in-figure and any out-figure.
    return S("select %1 as phase,goods.pm as key,djtype as tag,case when %2 then coalesce(maincheck.chstoreid=store.id,0) else 0 end as isout,"
             "case when %2 then coalesce(maincheck.jhstoreid=store.id,0) else 0 end as isin,"
             "sum(rknumber),sum(rkmoney),sum(cknumber),sum(ckmoney),"
             "sum(case when rknumber<>0 or rkmoney<>0 then 1 else 0 end),sum(case when cknumber<>0 or ckmoney<>0 then 1 else 0 end) "
             "from maincheck,detailcheck,goods,store where ifcheck='true' and detailcheck.checkid=maincheck.id and goods.id=detailcheck.goodsid "
             "and store.id<>3 and store.id in (maincheck.jhstoreid,case when maincheck.jpstoreid>0 and goods.class like '/镜片%' then "
             "maincheck.jpstoreid when maincheck.jjstoreid>0 and goods.class like '/镜架%' then maincheck.jjstoreid else maincheck.chstoreid end) "
             "and %1 is not null and %3 group by 1,2,3,4,5")
        .arg(docs, flagged, docCondition);
}

// Builds "select <columns> from stocklines('<docs>','<goods>','<stores>')", quoting each inner
// select; the defaults give the full call that JoinedSums is compared against.
QString Call(const QString& columns = QStringLiteral("*"), const char* docs = kDocs, const char* goods = kGoods, const char* stores = kStores)
{
    return QStringLiteral("select ") + columns + QStringLiteral(" from stocklines(") + SqlQuote(S(docs)) + QLatin1Char(',') + SqlQuote(S(goods))
        + QLatin1Char(',') + SqlQuote(S(stores)) + QLatin1Char(')');
}

using Rows = QList<QVariantList>;

// Puts both result sets in one order, comparing the cell texts joined by '|' with nulls as
// "<null>", so the order in which the call and the join return rows does not matter.
Rows Sorted(Rows rows)
{
    auto text = [](const QVariantList& r) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return cells.join(QLatin1Char('|'));
    };
    std::sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) { return text(a) < text(b); });
    return rows;
}

// Each test gets a fresh SQLite file in its own temporary directory, filled with the same
// pseudo-random 3,000 documents, then reopened as the session with both functions installed.
class StockLinesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("lines.db"));
        {
            // The building connection lives only inside this block, so it and its query are gone
            // before removeDatabase drops the name further down.
            QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sl-make"));
            make.setDatabaseName(path);
            ASSERT_TRUE(make.open());
            QSqlQuery q(make);
            for (const char* ddl :
                 { "pragma journal_mode=wal",
                   "create table maincheck (id integer primary key, djtype text, rq text, ifcheck text, jhstoreid integer, chstoreid integer, "
                   "jpstoreid integer, jjstoreid integer)",
                   "create table detailcheck (id integer primary key, checkid integer, goodsid integer, rknumber real, rkmoney real, "
                   "cknumber real, ckmoney real)",
                   "create index detailcheck_check on detailcheck (checkid)",
                   "create table goods (id integer primary key, pm text, class text)",
                   "create table store (id integer primary key, name text)",
                   "insert into store values (1,'总店'),(2,'分店'),(3,'旧店'),(4,'东店')",
                   "insert into goods values (1,'甲','/镜片/树脂'),(2,'甲','/镜架/金属'),(3,'乙','/镜片'),(4,NULL,'/护理液'),"
                   "(5,'','/镜架'),(6,'乙','/隐形眼镜')" })
                ASSERT_TRUE(q.exec(S(ddl))) << ddl << " " << q.lastError().text().toStdString();
            // One transaction around all the inserts, so the file is written once instead of once
            // per row.
            make.transaction();
            // Every type and store case: stores that are not there (9),
            // not counted (3) or none, lens and frame stores, a document
            // whose stores are one, dates in and out of both phases, and
            // figures that are empty, text or of far apart sizes.
            const char* const types[] = { "零售单", "进货单", "同价调拨单", "拆装/生产单", "报损单", "销售退货单" };
            const char* const dates[] = { "2024-02-10", "2024-03-05", "2024-04-02", "" };
            // 9 is no store in the table, an empty QVariant binds NULL, and 0 means none.
            const QVariant stores[] = { 1, 2, 3, 4, 9, QVariant(), 0 };
            // A fixed seed makes every run build the same rows. next(n) steps a linear
            // congruential generator, drops its low 8 bits and returns 0..n-1.
            quint32 seed = 7;
            auto next = [&](quint32 n) {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 8) % n;
            };
            int line = 0;
            // 3,000 documents is below the size the default of StockLines::Run will split.
            for (int id = 1; id <= 3000; ++id) {
                q.prepare(QStringLiteral("insert into maincheck values (?,?,?,?,?,?,?,?)"));
                q.addBindValue(id);
                q.addBindValue(S(types[next(6)]));
                const char* date = dates[next(4)];
                // The empty date is stored as NULL, so these documents fall outside both phases.
                q.addBindValue(*date ? QVariant(S(date)) : QVariant());
                // About one document in ten stays 'false' and is left out by ifcheck='true'.
                q.addBindValue(next(10) == 0 ? QStringLiteral("false") : QStringLiteral("true"));
                const QVariant in = stores[next(7)];
                q.addBindValue(in);
                // One document in five uses the same store for in and out.
                q.addBindValue(next(5) == 0 ? in : stores[next(7)]);
                // jpstoreid is 0 when unset and jjstoreid is NULL, so the ">0" tests meet both
                // forms of "none".
                q.addBindValue(next(3) == 0 ? stores[next(7)] : QVariant(0));
                q.addBindValue(next(3) == 0 ? stores[next(7)] : QVariant());
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
                // next(5) is 0..4, so each document gets 1 to 5 lines.
                for (int l = int(next(5)); l >= 0; --l) {
                    q.prepare(QStringLiteral("insert into detailcheck values (?,?,?,?,?,?,?)"));
                    q.addBindValue(++line);
                    q.addBindValue(id);
                    // One line in 40 has no goods; otherwise the goods run 1..7, and goods 7 does
                    // not exist, so the join to goods drops it.
                    q.addBindValue(next(40) == 0 ? QVariant() : QVariant(1 + next(7)));
                    auto figure = [&]() -> QVariant {
                        // A figure is 0, NULL, the text 'x', 1e16, or (0..3999 − 1000)/100, i.e.
                        // −10.00 to 29.99. Next to 1e16, adjacent doubles are 2 apart, so
                        // 1e16+0.25 rounds back to 1e16, and a plain running sum depends on the
                        // order of adding.
                        switch (next(12)) {
                        case 0:
                            return 0;
                        case 1:
                            return QVariant();
                        case 2:
                            return QStringLiteral("x");
                        case 3:
                            return 1e16;
                        default:
                            return (int(next(4000)) - 1000) / 100.0;
                        }
                    };
                    // Four figures, in column order rknumber, rkmoney, cknumber, ckmoney.
                    for (int f = 0; f < 4; ++f)
                        q.addBindValue(figure());
                    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
                }
            }
            make.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sl-make"));
        QString error;
        // Any failure here stops the test, since ASSERT in SetUp ends it before the body runs.
        m_db = OpenDatabaseFile(path, QStringLiteral("sl-session"), &error);
        ASSERT_TRUE(m_db.isOpen()) << error.toStdString();
        ASSERT_TRUE(InstallExactSums(m_db));
        ASSERT_TRUE(InstallStockLines(m_db));
    }

    // m_db is reset before removeDatabase, so no handle still uses "sl-session" when the next
    // test's SetUp opens it again.
    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sl-session"));
    }

    // Returns every row as a list of values. On a failed query it returns no rows and puts the
    // error in *error when one is given; otherwise it records a non-fatal failure. Tests that
    // expect an error therefore pass a string.
    Rows Select(const QString& sql, QString* error = nullptr)
    {
        QSqlQuery q(m_db);
        Rows rows;
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            else
                ADD_FAILURE() << q.lastError().text().toStdString();
            return rows;
        }
        while (q.next()) {
            QVariantList r;
            for (int c = 0; c < q.record().count(); ++c)
                r << q.value(c);
            rows << r;
        }
        return rows;
    }

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

// Checks the count first, then compares the sorted rows cell by cell: null against null, columns
// 5–8 (the four sums) as doubles, and all the others as text. It stops at the first difference.
void ExpectSameRows(const Rows& got, const Rows& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    const Rows a = Sorted(got), b = Sorted(want);
    for (qsizetype r = 0; r < b.size(); ++r)
        for (qsizetype c = 0; c < b[r].size(); ++c) {
            ASSERT_EQ(a[r][c].isNull(), b[r][c].isNull()) << what << " row " << r << " column " << c;
            if (c >= 5 && c <= 8 && !b[r][c].isNull()) // each sum exact, rounded once
                ASSERT_EQ(a[r][c].toDouble(), b[r][c].toDouble()) << what << " row " << r << " column " << c;
            else
                ASSERT_EQ(a[r][c].toString(), b[r][c].toString()) << what << " row " << r << " column " << c;
        }
}

// More than 50 groups make sure the comparison is not empty. The session call is checked first,
// then the same call run in parts, where the last argument 1 lets this small table be split.
TEST_F(StockLinesTest, OnePassAddsUpWhatTheJoinWithTheStoresAddsUp)
{
    const Rows joined = Select(JoinedSums());
    ASSERT_GT(joined.size(), 50);
    ExpectSameRows(Select(Call()), joined, "on the session");
    if (SnapshotReaders::Parts() < 2)
        GTEST_SKIP() << "one processor: nothing runs in parts";
    ParallelGroup::Result parts;
    ASSERT_TRUE(StockLines::Run(m_db, Call(), &parts, 1));
    // Eleven columns: phase, key, tag, isout, isin, the four sums and the two line counts.
    EXPECT_EQ(parts.record.count(), 11);
    ExpectSameRows(parts.rows, joined, "in parts");
    // The columns asked for, in the order asked.
    ASSERT_TRUE(StockLines::Run(m_db, Call(QStringLiteral("key, rkmoney ,phase")), &parts, 1));
    ASSERT_EQ(parts.record.count(), 3);
    EXPECT_EQ(parts.record.fieldName(0), QStringLiteral("key"));
    EXPECT_EQ(parts.record.fieldName(2), QStringLiteral("phase"));
}

TEST_F(StockLinesTest, AFewDocumentsAreReadOneByOne)
{
    // id%5=0 keeps 600 of the documents; the join gets the same condition so both sides cover the
    // same set.
    const QByteArray few = QByteArray(kDocs) + " and id%5=0";
    const Rows joined = Select(JoinedSums(QStringLiteral("maincheck.id%5=0")));
    ASSERT_GT(joined.size(), 20);
    ExpectSameRows(Select(Call(QStringLiteral("*"), few.constData())), joined, "one by one");
    ParallelGroup::Result parts;
    // The result in parts is checked only when Run accepts the call, since so few documents need
    // not be split.
    if (StockLines::Run(m_db, Call(QStringLiteral("*"), few.constData()), &parts, 1))
        ExpectSameRows(parts.rows, joined, "one by one in parts");
}

// A key that shows up again after another key has appeared fails the test; a NULL key counts as
// "<null>". The data holds at least 甲, 乙, NULL and the empty key.
TEST_F(StockLinesTest, TheRowsOfOneKeyComeTogether)
{
    QStringList seen;
    QString last;
    bool first = true;
    for (const QVariantList& r : Select(Call(QStringLiteral("key")))) {
        const QString key = r.value(0).isNull() ? QStringLiteral("<null>") : r.value(0).toString();
        if (first || key != last) {
            EXPECT_FALSE(seen.contains(key)) << key.toStdString();
            seen << key;
        }
        last = key;
        first = false;
    }
    EXPECT_GE(seen.size(), 3);
}

TEST_F(StockLinesTest, SelectsThatAreNoPlainReadsAreRefused)
{
    const struct {
        const char* docs;
        const char* goods;
        // In order: a delete in place of a select; a select followed by a delete; a goods select
        // with two columns instead of four; a docs select with one column; an unknown column. Each
        // must fail on the session and be refused by Run.
        const char* stores;
    } bad[] = { { kDocs, kGoods, "delete from store" },
                { kDocs, kGoods, "select id from store; delete from store" },
                { kDocs, "select id,pm from goods", kStores },
                { "select id from maincheck", kGoods, kStores },
                { kDocs, kGoods, "select nothere from store" } };
    for (const auto& b : bad) {
        QString error;
        EXPECT_TRUE(Select(Call(QStringLiteral("*"), b.docs, b.goods, b.stores), &error).isEmpty()) << b.stores;
        EXPECT_FALSE(error.isEmpty()) << b.docs << " / " << b.goods << " / " << b.stores;
        ParallelGroup::Result r;
        EXPECT_FALSE(StockLines::Run(m_db, Call(QStringLiteral("*"), b.docs, b.goods, b.stores), &r, 1))
            << "the session runs it and reports the error";
    }
    EXPECT_EQ(Select(QStringLiteral("select count(*) from store")).value(0).value(0).toInt(), 4) << "nothing was deleted";
    QString error;
    // A single argument where three are expected must fail as well.
    Select(QStringLiteral("select * from stocklines('select 1')"), &error);
    EXPECT_FALSE(error.isEmpty()) << "three selects or none";
}

TEST_F(StockLinesTest, OnlyAPlainCallOutsideATransactionRunsInParts)
{
    ParallelGroup::Result r;
    // Refused in turn: a query that does not call stocklines, an aggregate over the call, a where
    // clause on it, and the default size limit.
    EXPECT_FALSE(StockLines::Run(m_db, QStringLiteral("select count(*) from store"), &r, 1));
    EXPECT_FALSE(StockLines::Run(m_db, Call(QStringLiteral("sum(rkmoney)")), &r, 1));
    EXPECT_FALSE(StockLines::Run(m_db, Call() + QStringLiteral(" where phase=1"), &r, 1));
    EXPECT_FALSE(StockLines::Run(m_db, Call(), &r)) << "3,000 documents are below the size worth splitting";
    QSqlQuery q(m_db);
    // An open transaction holding an uncommitted update must make Run refuse; the rollback leaves
    // the data as built.
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(q.exec(QStringLiteral("update detailcheck set rknumber=rknumber+1")));
    EXPECT_FALSE(StockLines::Run(m_db, Call(), &r, 1)) << "the readers would not see the session's own changes";
    ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
}

} // namespace
