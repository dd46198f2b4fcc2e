// The open answered in frames against a real server: the same rows, types
// and NULLs as the single frame, an error after the first frame, the link
// usable after a stream, no timer firing inside the call. Also the staged
// tables private to one client and the reports a local.db made before
// learns at start.
#include "reportfixture.h"

#include "shell/localstage.h"

#include <QTest>
#include <QToolButton>
#include <QTimer>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kRows = QStringLiteral(
    "with recursive c(x) as (select 1 union all select x+1 from c where x<1000) "
    "select x, case when x%3=0 then null else x*0.5 end as half, 'n'||x as name, "
    "case when x<500 then x else 'late' || x end as mixed from c");

class QueryStream : public ReportFixture { };

TEST_F(QueryStream, SameRowsAsTheSingleFrame)
{
    WireClient& link = m_module->SocketConnection1;
    const Wire::RowSet whole = link.open(1, kRows);
    Wire::RowSet streamed;
    int batches = 0;
    link.openStreamed(1, kRows, [&](const Wire::RowSet& batch) {
        ++batches;
        if (streamed.columns.isEmpty())
            streamed.columns = batch.columns;
        EXPECT_EQ(batch.columns.size(), whole.columns.size());
        streamed.rows.append(batch.rows);
    }, 100, 300);
    EXPECT_EQ(batches, 5); // 100, 300, 300, 300 and the last 0 rows
    ASSERT_EQ(streamed.rows.size(), 1000);
    ASSERT_EQ(streamed.columns.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(streamed.columns[i].name, whole.columns[i].name);
        EXPECT_EQ(streamed.columns[i].type, whole.columns[i].type) << i;
    }
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(streamed.rows[r][c], whole.rows[r][c]) << r << "," << c;
    EXPECT_FALSE(streamed.rows[2][1].isValid()) << "NULL stays NULL";
    // The mixed column took its type from the first frame (integer): the
    // later texts come as they are, the numbers before them as numbers.
    EXPECT_EQ(streamed.columns[3].type, Wire::ColumnType::Integer);
    EXPECT_EQ(streamed.rows[10][3].toLongLong(), 11);
    EXPECT_EQ(streamed.rows[999][3].toString(), QStringLiteral("late1000"));
}

// A computed column that is NULL in the first rows (a document without a
// customer has no customer's name) is typed by its first value, as the
// single frame types it: the names after the NULLs come as they are, a
// name of digits such as "0571" among them.
TEST_F(QueryStream, AColumnOfNullsFirstIsTypedByItsFirstValue)
{
    WireClient& link = m_module->SocketConnection1;
    const QString sql = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x+1 from c where x<900) "
        "select x, (select case when x>300 then (case when x%2=0 then '0571' else '王'||x end) end) as khname, "
        "(select case when x>600 then x*1.5 end) as late from c");
    const Wire::RowSet whole = link.open(1, sql);
    Wire::RowSet streamed;
    QList<int> frames;
    link.openStreamed(1, sql, [&](const Wire::RowSet& batch) {
        if (streamed.columns.isEmpty())
            streamed.columns = batch.columns;
        frames.append(int(batch.rows.size()));
        streamed.rows.append(batch.rows);
    }, 100, 200);
    EXPECT_EQ(frames.first(), 601) << "the first frame waits for a value in each computed column";
    ASSERT_EQ(streamed.columns.size(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(streamed.columns[c].type, whole.columns[c].type) << c;
    EXPECT_EQ(streamed.columns[1].type, Wire::ColumnType::Text);
    EXPECT_EQ(streamed.columns[2].type, Wire::ColumnType::Float);
    ASSERT_EQ(streamed.rows.size(), 900);
    for (int r = 0; r < 900; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(streamed.rows[r][c], whole.rows[r][c]) << r << "," << c;
    EXPECT_EQ(streamed.rows[301][1].toString(), QStringLiteral("0571"));

    // A column of nothing but NULL holds the first frame to its end alone.
    frames.clear();
    link.openStreamed(1, QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<500) select x, (select null) as none from c"),
                      [&](const Wire::RowSet& batch) { frames.append(int(batch.rows.size())); }, 100, 200);
    EXPECT_EQ(frames, QList<int> { 500 });
}

TEST_F(QueryStream, ErrorAfterTheFirstFrameAndTheLinkGoesOn)
{
    WireClient& link = m_module->SocketConnection1;
    const QString failing = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x+1 from c where x<1000) "
        "select x, case when x>900 then abs(-9223372036854775807-1) else x end as y from c");
    int rows = 0;
    try {
        link.openStreamed(1, failing, [&](const Wire::RowSet& batch) { rows += int(batch.rows.size()); }, 100, 100);
        FAIL() << "no error";
    } catch (const ServerError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_GE(rows, 100);
    EXPECT_LE(rows, 900);
    // The next calls of the connection are answered as before.
    EXPECT_EQ(link.open(1, QStringLiteral("select 7 as n")).rows.value(0).value(0).toLongLong(), 7);

    // An error of the caller's batch handler ends the call after the rest
    // of the answer was read.
    int calls = 0;
    EXPECT_THROW(link.openStreamed(1, kRows, [&](const Wire::RowSet&) {
        ++calls;
        throw std::runtime_error("stop");
    }, 100, 100),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(link.open(1, QStringLiteral("select 8 as n")).rows.value(0).value(0).toLongLong(), 8);
}

TEST_F(QueryStream, NoTimerFiresInsideTheCall)
{
    int fired = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    int batches = 0;
    m_module->SocketConnection1.openStreamed(1, kRows, [&](const Wire::RowSet&) {
        ++batches;
        QThread::msleep(5);
        EXPECT_EQ(fired, 0);
    }, 50, 50);
    EXPECT_GT(batches, 10);
    EXPECT_EQ(fired, 0);
    timer.stop();
}

TEST_F(QueryStream, StagedTablesArePrivateToTheClient)
{
    StageLocalTable(LocalStageDb(), QStringLiteral("readtemp"), { QStringLiteral("id INTEGER"), QStringLiteral("name TEXT") },
                    { { 1, QStringLiteral("a") } });
    QSqlQuery mine(LocalStageDb());
    ASSERT_TRUE(mine.exec(QStringLiteral("select count(*) from readtemp")) && mine.next());
    EXPECT_EQ(mine.value(0).toInt(), 1);
    // A second client process opens the same local.db: it neither sees the
    // staged table nor replaces it when it stages its own.
    QString error;
    QSqlDatabase other = OpenDatabaseFile(LocalDbPath(), QStringLiteral("second-client"), &error);
    ASSERT_TRUE(other.isOpen()) << error.toStdString();
    {
        QSqlQuery q(other);
        EXPECT_FALSE(q.exec(QStringLiteral("select count(*) from readtemp")));
        StageLocalTable(other, QStringLiteral("readtemp"), { QStringLiteral("x REAL") }, { { 1.5 }, { 2.5 } });
    }
    ASSERT_TRUE(mine.exec(QStringLiteral("select name from readtemp")) && mine.next());
    EXPECT_EQ(mine.value(0).toString(), QStringLiteral("a"));
    mine.finish();
    DropLocalTable(other, QStringLiteral("readtemp"));
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("second-client"));
    DropLocalTable(LocalStageDb(), QStringLiteral("readtemp"));
    DropLocalTable(LocalStageDb(), QStringLiteral("readtemp")); // nothing when it is gone
}

TEST_F(QueryStream, OlderLocalDbLearnsShippedReports)
{
    QSqlDatabase db = m_module->Dbsetdata;
    const int shipped = LocalOne(QStringLiteral("select count(*) from readset where rname='经营历程查询'")).toInt();
    ASSERT_GT(shipped, 0);
    Local(QStringLiteral("delete from readset where rname='经营历程查询'"));
    Local(QStringLiteral("update readset set width=333 where rname='业务草稿查询' and setname='查询结果'"));
    int added = 0;
    QString error;
    ASSERT_TRUE(AddMissingReadsetRows(db, &added, &error)) << error.toStdString();
    EXPECT_EQ(added, shipped);
    EXPECT_EQ(LocalOne(QStringLiteral("select count(*) from readset where rname='经营历程查询'")).toInt(), shipped);
    EXPECT_EQ(LocalOne(QStringLiteral("select min(width) from readset where rname='业务草稿查询' and setname='查询结果'")), QStringLiteral("333"))
        << "a report already there keeps its user's changes";
    ASSERT_TRUE(AddMissingReadsetRows(db, &added, &error));
    EXPECT_EQ(added, 0);
}

// A long list is drawn when its first frame is in and then a few times a
// second, not once a frame: between the first draw and the last the grid
// fills unseen, and each draw shows every row read so far.
TEST_F(QueryStream, LongListDrawnAtItsFirstFrameAndAtItsEnd)
{
    const QString numbers = QStringLiteral("(with recursive c(x) as (select 1 union all select x+1 from c where x<12000) select x from c)");
    Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, dbprice) "
                        "select 100+x, 'H'||substr('00000'||x, -5), '镜架'||x, '副', '/镜架', 10, 20, 15, 12 from ") + numbers);
    Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) select 100+x, 1, 100+x, 1+x%7, (1+x%7)*10 from ") + numbers);
    TFquery w;
    w.ReportName = S("库存查询");
    w.show();
    QList<qint64> drawn;
    w.RowsDrawn = [&](qint64 n) {
        drawn.append(n);
        EXPECT_EQ(w.StringGrid1->model()->rowCount(), w.Grid().RowCount() - 1) << "the view knows the rows drawn";
        EXPECT_FALSE(w.Grid().Cell(ColumnOf(w, S("商品编号")), int(n)).isEmpty()) << n;
    };
    // Not drawn again before the end.
    w.RedrawMs = 3600 * 1000;
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(drawn, (QList<qint64> { 200, 12002 }));
    EXPECT_EQ(At(w, "商品编号", 12002), QStringLiteral("H12000"));
    EXPECT_EQ(At(w, "库存数量", 12002), QStringLiteral("3"));
    EXPECT_EQ(w.StringGrid1->model()->rowCount(), w.Grid().RowCount() - 1);

    // Drawn at each frame where the pace allows it.
    drawn.clear();
    w.RedrawMs = 0;
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_GE(drawn.size(), 3);
    EXPECT_EQ(drawn.first(), 200);
    EXPECT_EQ(drawn.last(), 12002);
    w.close();
}

} // namespace
