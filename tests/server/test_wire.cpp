// The link between client and server: provider queries, statements, saved
// rows, calls by name, failures, the idle timeout and many clients at once.
#include "serverfixture.h"

#include "session/methods.h"
#include "vaviravo.h"

#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using Wire::ColumnType;

namespace {

// Seeds the business database before the server starts. t_probe gets three rows that mix NULL,
// empty text and zero, so type and NULL handling can be told apart. Draft 900 gets three detail
// lines with ids 1 to 3, which later tests update, delete and count.
class WireTest : public ServerFixture {
protected:
    void beforeStart() override
    {
        Exec(QStringLiteral("deroziv"),
             QStringLiteral("create table t_probe (id INTEGER PRIMARY KEY, name TEXT, amount REAL, note TEXT)"));
        // Row 2 has empty text for name and a NULL amount. Row 3 has a NULL name and an amount of
        // 0. Each row holds a case the probe test tells apart from NULL.
        Exec(QStringLiteral("deroziv"),
             QStringLiteral("insert into t_probe values (1, 'a', 1.5, NULL), (2, '', NULL, 'x'), (3, NULL, 0, '')"));
        // What a client's statement may write: a draft's lines.
        Exec(QStringLiteral("deroziv"), QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback) "
                                                       "values (900, '零售单', '2024-03-01', 'false', 'false')"));
        // The three detail lines hang off draft 900, inserted just above. Tests expect exactly
        // three detailcheck rows unless they add some themselves.
        Exec(QStringLiteral("deroziv"), QStringLiteral("insert into detailcheck (id, checkid, goodsid, je, spxq) "
                                                       "values (1, 900, 1, 1.5, NULL), (2, 900, 2, 0, 'x'), (3, 900, 3, 0, '')"));
    }
};

// Collects the column types in order, so a whole column list can be compared in one expectation.
std::vector<ColumnType> Types(const Wire::RowSet& set)
{
    std::vector<ColumnType> types;
    for (const Wire::Column& c : set.columns)
        types.push_back(c.type);
    return types;
}

// Collects the column names in order. Duplicates stay, so a select that names a column twice
// yields that name twice.
QStringList Names(const Wire::RowSet& set)
{
    QStringList names;
    for (const Wire::Column& c : set.columns)
        names.append(c.name);
    return names;
}

// A NULL comes over as an invalid QVariant. Empty text and the number 0 stay valid values. Columns
// keep their order and their duplicate names.
TEST_F(WireTest, ProviderQueryKeepsTypesDuplicateNamesAndNulls)
{
    auto client = Connect();
    const Wire::RowSet set = client->open(1, QStringLiteral("select id, name, amount, note, name from t_probe order by id"));
    EXPECT_EQ(Names(set), QStringList({ "id", "name", "amount", "note", "name" }));
    EXPECT_EQ(Types(set), std::vector<ColumnType>({ ColumnType::Integer, ColumnType::Text, ColumnType::Float,
                                                    ColumnType::Text, ColumnType::Text }));
    // Rows are indexed [row][column], in the order given by "order by id".
    ASSERT_EQ(set.rows.size(), 3);
    // Integers arrive as qlonglong, so the expectation must use that type and not int.
    EXPECT_EQ(set.rows[0][0], QVariant(qlonglong(1)));
    EXPECT_EQ(set.rows[0][2], QVariant(1.5));
    EXPECT_FALSE(set.rows[0][3].isValid()) << "NULL text";
    EXPECT_EQ(set.rows[1][1], QVariant(QString())) << "empty text is not NULL";
    EXPECT_TRUE(set.rows[1][1].isValid());
    EXPECT_FALSE(set.rows[1][2].isValid()) << "NULL amount";
    EXPECT_FALSE(set.rows[2][1].isValid());
    EXPECT_EQ(set.rows[2][2], QVariant(0.0)) << "0 is not NULL";
    EXPECT_EQ(set.rows[2][2].metaType().id(), QMetaType::Double);
    // Both name columns of row 3 are NULL, so the two invalid variants compare equal.
    EXPECT_EQ(set.rows[2][4], set.rows[2][1]);
    // The lookup ignores case and gives the first of the two "name" columns: index 1, not 4.
    EXPECT_EQ(set.indexOf(QStringLiteral("NAME")), 1);
}

// The type of an expression column follows the values it holds. An aggregate that yields only NULL
// still keeps the type of what it sums.
TEST_F(WireTest, ExpressionColumnsTakeTheTypeOfWhatTheyHold)
{
    struct Case {
        const char* sql;
        ColumnType type;
        QVariant first;
    };
    // Worked through the three probe rows: sum(amount) is 1.5 + NULL + 0 = 1.5. A sum over no
    // rows, or over only the NULL amount, is NULL but still Float. count(*) over no rows is 0.
    // max(id) * 2 is 3 * 2 = 6. With id descending, row 3 comes first, giving 0 + 1 = 1.0. Row 1's
    // name gives "a!".
    const Case cases[] = {
        { "select sum(amount) from t_probe", ColumnType::Float, 1.5 },
        { "select sum(amount) from t_probe where id > 100", ColumnType::Float, QVariant() },
        { "select sum(amount) from t_probe where id = 2", ColumnType::Float, QVariant() },
        { "select count(*) from t_probe where id > 100", ColumnType::Integer, qlonglong(0) },
        { "select max(id) * 2 from t_probe", ColumnType::Integer, qlonglong(6) },
        { "select amount + 1 from t_probe order by id desc", ColumnType::Float, 1.0 },
        { "select name || '!' from t_probe order by id", ColumnType::Text, QStringLiteral("a!") },
        { "select x'00ff'", ColumnType::Blob, QByteArray("\x00\xff", 2) },
    };
    auto client = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Every case goes through provider 2. The type rules checked here are not tied to provider
        // 1.
        const Wire::RowSet set = client->open(2, QString::fromUtf8(c.sql));
        ASSERT_EQ(set.columns.size(), 1);
        EXPECT_EQ(set.columns[0].type, c.type);
        ASSERT_FALSE(set.rows.isEmpty());
        EXPECT_EQ(set.rows[0][0], c.first);
        // NULL-ness is checked on its own, so a NULL case passes only when the server sent no
        // value at all.
        EXPECT_EQ(set.rows[0][0].isValid(), c.first.isValid());
    }
}

// The frames of one open sent over a socket of the test's own, until the
// one without more.
QList<QCborMap> RawOpen(quint16 port, const QString& sql, bool batched)
{
    // A bare socket shows the frames themselves, not what the client class makes of them.
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(raw.waitForConnected(5000));
    // The login is sent first. Its answer is the first complete frame read back, and the loop
    // checks it and skips it.
    raw.write(LoginFrame());
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("open"));
    request.insert(QStringLiteral("provider"), 1);
    request.insert(QStringLiteral("sql"), sql);
    // The "batched" key is added only when asked for. The unbatched request carries no such key at
    // all.
    if (batched)
        request.insert(QStringLiteral("batched"), true);
    raw.write(Wire::EncodeFrame(request));
    QList<QCborMap> frames;
    QByteArray buffer;
    bool loggedIn = false;
    // Takes every complete frame already buffered before reading more from the socket.
    for (;;) {
        QCborMap frame;
        const Wire::FrameState state = Wire::TakeFrame(buffer, &frame);
        if (state == Wire::FrameState::Complete && !loggedIn) {
            EXPECT_EQ(frame.value(QStringLiteral("result")).toString(), QStringLiteral("true")); // the login's answer
            loggedIn = true;
            continue;
        }
        if (state == Wire::FrameState::Complete) {
            frames.append(frame);
            // A frame whose "more" is false or missing is the last one of the open.
            if (!frame.value(QStringLiteral("more")).toBool())
                return frames;
            continue;
        }
        EXPECT_EQ(state, Wire::FrameState::Incomplete);
        // Any state other than Incomplete is a framing failure. So is ten seconds without data.
        // Either way the frames read so far are returned, and the caller's size checks then fail.
        if (state != Wire::FrameState::Incomplete || (raw.bytesAvailable() == 0 && !raw.waitForReadyRead(10000)))
            return frames;
        buffer.append(raw.readAll());
    }
}

TEST_F(WireTest, ABatchedOpenCarriesTheRowsAndTypesOfTheSingleFrame)
{
    // Rows enough for several frames; late rows decide two columns' types:
    // texts after numbers, and a real in a column declared integer.
    Exec(QStringLiteral("deroziv"), QStringLiteral("create table t_many (id INTEGER PRIMARY KEY, n INTEGER, name TEXT)"));
    // Builds 20,000 rows. n equals x up to 19,989 and x + 0.5 from 19,990 on. Only the last eleven
    // rows hold reals, well after the first batches have gone out.
    Exec(QStringLiteral("deroziv"), QStringLiteral(
        "insert into t_many with recursive c(x) as (select 1 union all select x+1 from c where x<20000) "
        "select x, case when x<19990 then x else x+0.5 end, '名称' || x from c"));
    // Row 20,001 has a NULL n and text built from bytes that are not valid UTF-8.
    Exec(QStringLiteral("deroziv"), QStringLiteral("insert into t_many values (20001, NULL, cast(x'c328' as text))"));
    // mixed holds integers below id 19,000 and text from there on. empty is always NULL, and the
    // expected types below report it as Float.
    const QString sql = QStringLiteral(
        "select id, n, name, case when id<19000 then id else 'late' || id end as mixed, null as empty from t_many order by id");

    // The unbatched answer is the reference: one frame with every row and the columns.
    const QList<QCborMap> single = RawOpen(m_server.port(), sql, false);
    ASSERT_EQ(single.size(), 1);
    const QList<QCborMap> batched = RawOpen(m_server.port(), sql, true);
    ASSERT_GE(batched.size(), 2) << "the rows came in several frames";
    QCborArray rows;
    for (qsizetype i = 0; i < batched.size(); ++i) {
        EXPECT_TRUE(batched[i].value(QStringLiteral("ok")).toBool());
        // Only the last batch carries the columns, because the late rows can still change a
        // column's type.
        EXPECT_EQ(batched[i].contains(QStringLiteral("columns")), i == batched.size() - 1) << "columns come last";
        for (const QCborValue& r : batched[i].value(QStringLiteral("rows")).toArray())
            rows.append(r);
    }
    // The rows of all batches, joined in order, must equal the single frame's rows value for
    // value.
    EXPECT_EQ(rows, single[0].value(QStringLiteral("rows")).toArray());
    EXPECT_EQ(batched.last().value(QStringLiteral("columns")), single[0].value(QStringLiteral("columns")));

    // The client's open asks for the batches and gets the single frame's set.
    auto client = Connect();
    const Wire::RowSet set = client->open(1, sql);
    EXPECT_EQ(Types(set), std::vector<ColumnType>({ ColumnType::Integer, ColumnType::Float, ColumnType::Text,
                                                    ColumnType::Text, ColumnType::Float }));
    ASSERT_EQ(set.rows.size(), 20001);
    // In the Text column mixed, an early value keeps its integer form, so row 0 holds
    // qlonglong(1), not "1".
    EXPECT_EQ(set.rows[0], QVariantList({ qlonglong(1), qlonglong(1), QStringLiteral("名称1"), qlonglong(1), QVariant() }));
    // Index 19,994 is id 19,995, which is at least 19,990, so n is 19,995.5.
    EXPECT_EQ(set.rows[19994][1], QVariant(19995.5));
    // Index 19,999 is id 20,000, which is at least 19,000, so mixed is the text "late20000".
    EXPECT_EQ(set.rows[19999][3], QVariant(QStringLiteral("late20000")));
    // Index 20,000 is the extra row 20,001, whose n was inserted as NULL.
    EXPECT_FALSE(set.rows[20000][1].isValid());
    // Text in the file that is not UTF-8 comes as SQLite reads it out.
    EXPECT_EQ(set.rows[20000][2], QVariant(QStringLiteral("\uFFFD(")));
}

TEST_F(WireTest, AnErrorAfterTheFirstBatchesFailsTheOpenAndTheLinkGoesOn)
{
    Exec(QStringLiteral("deroziv"), QStringLiteral(
        "create table t_long as with recursive c(x) as (select 1 union all select x+1 from c where x<50000) "
        "select x as id, '很长的一段文字' || x as note from c"));
    // For ids above 45,000, the first operand is the smallest 64-bit integer, and SQLite's abs
    // raises an integer overflow error on it. Adding and subtracting id keeps the error per row,
    // so about 45,000 rows stream out before it.
    const QString failing = QStringLiteral(
        "select id, note, case when id>45000 then abs(-9223372036854775807 - 1 + id - id) else id end from t_long");
    const QList<QCborMap> frames = RawOpen(m_server.port(), failing, true);
    // More than one frame means some batches went out before the error frame.
    ASSERT_GT(frames.size(), 1);
    EXPECT_FALSE(frames.last().value(QStringLiteral("ok")).toBool());
    EXPECT_FALSE(frames.last().value(QStringLiteral("error")).toString().isEmpty());
    auto client = Connect();
    // The client raises ServerError for the failing open. The next open on the same link still
    // counts all 50,000 rows.
    EXPECT_THROW(client->open(1, failing), ServerError);
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from t_long")).rows.at(0).at(0).toInt(), 50000);
}

// Opens sent ahead are worked on while the answers before them are read:
// each open takes its own answer in turn, an error stays with its open,
// and any other request first reads the answers nobody took and drops
// them, so the link stays in step.
TEST_F(WireTest, OpensAskedAheadAreAnsweredInTurnAndOtherRequestsDropThem)
{
    // Fills noteinout with 40,000 rows, ids 1 to 40,000.
    Exec(QStringLiteral("deroziv"), QStringLiteral(
        "insert into noteinout (id, content) with recursive c(x) as (select 1 union all select x+1 from c where x<40000) "
        "select x, '预先' || x from c"));
    const QString big = QStringLiteral("select id, content from noteinout where id<=30000 order by id");
    const QString count = QStringLiteral("select count(*) from noteinout");
    // Uses the same overflow as the earlier test, on a single row, so this open fails at once.
    const QString failing = QStringLiteral("select abs(-9223372036854775807 - 1 + id - id) from noteinout where id=1");
    auto client = Connect();

    // In turn: the big answer comes in several frames while the others
    // wait; they arrive while the server works on it.
    const QString slow = QStringLiteral("select id, content from noteinout where id<=30000 and (with recursive c(x) as (select 1 union all "
                                        "select x+1 from c where x<1500000) select count(*) from c)>0 order by id");
    // ask sends the open without reading its answer. The subquery counts to 1,500,000, so the
    // server is still busy when the next asks arrive.
    client->ask(1, slow);
    // The pause lets the slow open reach the server before the asks that follow it.
    QThread::msleep(50);
    client->ask(2, count);
    client->ask(1, failing);
    // An open with the same provider and SQL as the oldest pending ask takes that answer instead
    // of sending a new request.
    const Wire::RowSet rows = client->open(1, slow);
    ASSERT_EQ(rows.rows.size(), 30000);
    EXPECT_EQ(rows.rows.last(), QVariantList({ qlonglong(30000), QStringLiteral("预先30000") }));
    EXPECT_EQ(client->open(2, count).rows.at(0).at(0).toInt(), 40000);
    // The error belongs to the third ask and surfaces only when that open is taken.
    EXPECT_THROW(client->open(1, failing), ServerError);
    // A fresh open answers correctly, so no stray frame was left on the link.
    EXPECT_EQ(client->open(1, count).rows.at(0).at(0).toInt(), 40000);

    // Another request drops the answers not taken; a later open asks anew.
    client->ask(1, big);
    client->ask(1, count);
    // exec first reads and drops the two pending answers, then deletes ids 35,001 to 40,000, which
    // is 5,000 rows.
    EXPECT_EQ(client->exec(1, QStringLiteral("delete from noteinout where id>35000")), 5000);
    // This count is asked anew and gives 35,000. Had it taken the dropped count answer, it would
    // show 40,000.
    EXPECT_EQ(client->open(1, count).rows.at(0).at(0).toInt(), 35000);

    // An open of another statement drops them too and gets its own rows.
    client->ask(1, big);
    client->ask(1, failing);
    // A different statement drops both pending answers, including the failing one's error, and
    // gets its own maximum id, 35,000.
    EXPECT_EQ(client->open(1, QStringLiteral("select max(id) from noteinout")).rows.at(0).at(0).toInt(), 35000);
    EXPECT_EQ(client->open(2, count).rows.at(0).at(0).toInt(), 35000);
}

// An open read frame by frame hands over the rows the whole open gives, in
// several frames with the columns in the last; it takes an answer asked
// ahead; a failing reader ends the call with its own error once the
// answer was read off, and the link goes on.
TEST_F(WireTest, AnOpenReadInFramesHandsOverTheRowsOfTheWholeOpen)
{
    // 30,000 rows with half = x * 0.5: enough for several frames, and with a real column.
    Exec(QStringLiteral("deroziv"), QStringLiteral(
        "create table t_frames as with recursive c(x) as (select 1 union all select x+1 from c where x<30000) "
        "select x as id, '逐帧' || x as note, x * 0.5 as half from c"));
    const QString sql = QStringLiteral("select id, note, half from t_frames order by id");
    auto client = Connect();
    const Wire::RowSet whole = client->open(1, sql);

    // The reader appends each frame's rows and counts the frames. It keeps the columns from
    // whichever frame carries them.
    auto read = [&](QList<QVariantList>* rows, int* frames, QList<Wire::Column>* columns) {
        client->openInFrames(1, sql, [&](const Wire::RowSet& frame) {
            ++*frames;
            rows->append(frame.rows);
            if (!frame.columns.isEmpty())
                *columns = frame.columns;
        });
    };
    QList<QVariantList> rows;
    int frames = 0;
    QList<Wire::Column> columns;
    read(&rows, &frames, &columns);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(rows, whole.rows);
    // The columns are wrapped in a RowSet with no rows, so Names can be reused to compare them.
    EXPECT_EQ(Names(Wire::RowSet { columns, {} }), Names(whole));

    client->ask(1, sql);
    // frames is not reset, so it keeps counting from the first read. Only the rows are compared
    // this time.
    rows.clear();
    read(&rows, &frames, &columns);
    EXPECT_EQ(rows, whole.rows) << "the answer asked ahead";

    int seen = 0;
    // The reader throws on the first frame. The exception reaches the caller only after the rest
    // of the answer has been read off the link.
    EXPECT_THROW(client->openInFrames(1, sql, [&](const Wire::RowSet&) {
        if (++seen == 1)
            throw std::runtime_error("reader failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(seen, 1) << "no frame after the reader failed";
    // The count comes back right after the failed reader, so the link is still in step.
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from t_frames")).rows.at(0).at(0).toInt(), 30000);
}

TEST_F(WireTest, ExecReportsRowsAffectedAndTheChangeIsVisible)
{
    auto client = Connect();
    // detailcheck ids 1 and 2 match id < 3, so the update reports 2.
    EXPECT_EQ(client->exec(3, QStringLiteral("update detailcheck set spxq = 'y' where id < 3")), 2);
    EXPECT_EQ(One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from detailcheck where spxq = 'y'")).toInt(), 2);
    // A statement that matches no row reports 0 and raises no error.
    EXPECT_EQ(client->exec(3, QStringLiteral("delete from detailcheck where id = 99")), 0);
}

// Statements that write are refused when sent as a query, even the insert with "returning", which
// does yield rows. After each refusal, nothing has been written.
TEST_F(WireTest, QueryThatWouldWriteChangesNothing)
{
    auto client = Connect();
    const std::vector<QString> writes = {
        QStringLiteral("insert into detailcheck (id, checkid, spxq) values (50, 900, 'open')"),
        QStringLiteral("insert into detailcheck (id, checkid, spxq) values (51, 900, 'open') returning id"),
        QStringLiteral("update detailcheck set spxq = 'open'"),
        QStringLiteral("delete from detailcheck"),
    };
    for (const QString& sql : writes) {
        SCOPED_TRACE(sql.toStdString());
        try {
            client->open(1, sql);
            ADD_FAILURE() << "a writing statement was answered as a query";
        } catch (const ServerError& e) {
            // The refusal text is compared exactly.
            EXPECT_EQ(e.text(), QStringLiteral("该语句不返回数据"));
        }
        EXPECT_EQ(One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from detailcheck where spxq = 'open'")).toInt(), 0);
        // The table still holds only the three seeded lines.
        EXPECT_EQ(One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from detailcheck")).toInt(), 3);
    }
    // The session writes again afterwards.
    EXPECT_EQ(client->exec(3, QStringLiteral("update detailcheck set spxq = 'z' where id = 1")), 1);
}

TEST_F(WireTest, FailedStatementsAndBadRequestsLeaveTheSessionUsable)
{
    auto client = Connect();
    // Finds the first method listed by Vaviravo::Methods that FindMethod does not know. The result
    // is empty when every listed method is found, and then the check after the loop is skipped.
    const QString vaviravoNotBuilt = [] {
        for (const Vaviravo::MethodInfo& m : Vaviravo::Methods())
            if (!FindMethod(m.name))
                return m.name;
        return QString();
    }();
    struct Case {
        const char* what;
        std::function<void()> run;
        QString expected; // part of the error text
    };
    // Each case must raise a ServerError whose text contains expected: the method's name, the
    // table's name, or the provider number.
    const std::vector<Case> cases = {
        { "unknown method", [&] { client->call(QStringLiteral("nosuchmethod")); }, QStringLiteral("nosuchmethod") },
        { "too few arguments", [&] { client->call(QStringLiteral("setzt")); }, QStringLiteral("setzt") },
        { "too many arguments", [&] { client->call(QStringLiteral("getzt"), { "x" }); }, QStringLiteral("getzt") },
        { "exception inside a method", [&] { client->call(QStringLiteral("setparam"), { "no separator" }); },
          QStringLiteral("列表索引越界") },
        { "bad SQL", [&] { client->open(1, QStringLiteral("select x from nowhere")); }, QStringLiteral("nowhere") },
        { "bad statement", [&] { client->exec(1, QStringLiteral("update nowhere set a = 1")); }, QStringLiteral("nowhere") },
        { "provider 0", [&] { client->open(0, QStringLiteral("select 1")); }, QStringLiteral("0") },
        { "provider 7", [&] { client->exec(7, QStringLiteral("select 1")); }, QStringLiteral("7") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const ServerError& e) {
            EXPECT_TRUE(e.text().contains(c.expected)) << e.text().toStdString();
        }
        // After every failure the same session still answers a query, showing that no error ends
        // it.
        EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from t_probe")).rows.at(0).at(0).toInt(), 3);
    }
    if (!vaviravoNotBuilt.isEmpty()) {
        // Exactly argCount arguments are passed, so the error can only be that the method is not
        // built.
        const int args = int(Vaviravo::Find(vaviravoNotBuilt)->argCount());
        try {
            client->call(vaviravoNotBuilt, QStringList(args, QStringLiteral("x")));
            ADD_FAILURE() << "a method that is not built answered";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("方法 %1 尚未实现").arg(vaviravoNotBuilt));
        }
    }
    // An all-caps name still reaches the method, which answers with empty text.
    EXPECT_EQ(client->call(QStringLiteral("ISACTIVE")), QString()) << "names bind in any case";
}

TEST_F(WireTest, ApplySavesRowsWithBoundValuesAndFailsWhole)
{
    auto client = Connect();
    using R = Wire::ApplyRow;
    // An insert with an apostrophe and a NULL value; an update whose text would be SQL if spliced
    // into the statement; a delete of id 3.
    const QList<R> rows = {
        { R::Insert, qlonglong(10), { { "checkid", qlonglong(900) }, { "spxq", QStringLiteral("O'Brien") }, { "je", 2.25 }, { "spph", QVariant() } } },
        { R::Update, qlonglong(1), { { "spxq", QStringLiteral("\"quoted\"; drop table t_probe; --") } } },
        { R::Delete, qlonglong(3), {} },
    };
    // apply reports one count per row: 3.
    EXPECT_EQ(client->apply(1, QStringLiteral("detailcheck"), QStringLiteral("id"), rows), 3);
    const QString db = QStringLiteral("deroziv");
    EXPECT_EQ(One(db, QStringLiteral("select spxq from detailcheck where id = 10")).toString(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(One(db, QStringLiteral("select spph from detailcheck where id = 10")).isNull());
    EXPECT_EQ(One(db, QStringLiteral("select spxq from detailcheck where id = 1")).toString(),
              QStringLiteral("\"quoted\"; drop table t_probe; --"));
    EXPECT_EQ(One(db, QStringLiteral("select count(*) from detailcheck where id = 3")).toInt(), 0);
    // t_probe still has its three rows, so the update's text was stored as a value and never run.
    EXPECT_EQ(One(db, QStringLiteral("select count(*) from t_probe")).toInt(), 3);

    // A row that is gone fails the whole save: the first change is undone.
    const QList<R> stale = {
        { R::Update, qlonglong(2), { { "spxq", QStringLiteral("changed") } } },
        { R::Update, qlonglong(3), { { "spxq", QStringLiteral("gone") } } },
    };
    // Id 3 was deleted above, so the second update finds no row and the whole save fails.
    EXPECT_THROW(client->apply(1, QStringLiteral("detailcheck"), QStringLiteral("id"), stale), ServerError);
    // The first update to id 2 was undone, so its old value "x" is back.
    EXPECT_EQ(One(db, QStringLiteral("select spxq from detailcheck where id = 2")).toString(), QStringLiteral("x"));
    EXPECT_EQ(client->exec(1, QStringLiteral("update detailcheck set spxq = 'after' where id = 2")), 1)
        << "no transaction left open";
}

TEST_F(WireTest, ClosedLinkFailsWithTheLinkError)
{
    auto client = Connect();
    EXPECT_EQ(client->call(QStringLiteral("Isactive")), QString());
    // Stopping the server closes the client's link from the far side.
    m_server.stop();
    EXPECT_THROW(client->call(QStringLiteral("Isactive")), LinkError);
    EXPECT_FALSE(client->isConnected());
    // Once the link is gone, calls keep raising LinkError and do not reconnect.
    EXPECT_THROW(client->call(QStringLiteral("Isactive")), LinkError);
}

TEST_F(WireTest, MalformedFrameEndsOnlyItsOwnLink)
{
    auto other = Connect();
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    // Waits until the raw socket has its own session, so the drop that follows is surely that
    // session ending.
    ASSERT_TRUE(WaitFor([&] { return m_server.sessionCount() == 2; }));
    raw.write(QByteArray("\x00\x00\x00\x03" "abc", 7)); // not a CBOR map
    raw.waitForBytesWritten(5000);
    // waitForDisconnected returns false if the socket is already unconnected, so either outcome
    // counts.
    EXPECT_TRUE(raw.waitForDisconnected(5000) || raw.state() == QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 1; }));
    // The other client's session still answers after the bad link was ended.
    EXPECT_EQ(other->call(QStringLiteral("getzt")), QStringLiteral("默认帐套"));
}

TEST_F(WireTest, PortInUseIsReported)
{
    SocketServer second;
    QString error;
    // A second server on the same port fails to start. Its error text names the port.
    EXPECT_FALSE(second.start(m_server.port(), &error, QHostAddress::LocalHost));
    EXPECT_TRUE(error.contains(QString::number(m_server.port()))) << error.toStdString();
}

// The idle tick is fired by the test (the timer itself would only come
// after an hour), so the test never races the clock.
class IdleTest : public ServerFixture { };

TEST_F(IdleTest, KeepAliveHoldsTheSessionAndSilenceEndsIt)
{
    auto client = Connect();
    // The first call makes sure the module is running before any idle tick is fired.
    ASSERT_EQ(client->call(QStringLiteral("getzt")), QStringLiteral("默认帐套")); // the module has started
    // Isactive between ticks keeps it, however many ticks come.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NO_THROW(client->call(QStringLiteral("Isactive")));
        // Each manual tick reports 1 while the single session is alive.
        ASSERT_EQ(Veruduzi::FireIdleTicksForTests(), 1);
    }
    EXPECT_EQ(m_server.sessionCount(), 1);

    // Other calls do not keep it: one tick after the last Isactive it
    // lives, the next one ends it.
    ASSERT_NO_THROW(client->call(QStringLiteral("Isactive")));
    ASSERT_EQ(Veruduzi::FireIdleTicksForTests(), 1);
    // A query and another method between ticks do not count as keeping the session alive.
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from userinfo")).rows.size(), 1);
    EXPECT_NO_THROW(client->call(QStringLiteral("getnowtime")));
    // This is the second tick since the last Isactive, so the session is ended.
    ASSERT_EQ(Veruduzi::FireIdleTicksForTests(), 1);
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 0; }));
    EXPECT_THROW(client->call(QStringLiteral("Isactive")), LinkError);
    // With no session left, a tick reports 0.
    EXPECT_EQ(Veruduzi::FireIdleTicksForTests(), 0);
}

class FailedOpenTest : public ServerFixture {
protected:
    void beforeStart() override
    {
        // Makes a set whose database file "nodb" does not exist the active one, before the server
        // starts.
        ServerState::SetActiveSet(QStringLiteral("无库帐套"), QStringLiteral("nodb"));
        // Sets the idle intervals before start. The test below expects the session without a
        // database to end within its three-second wait.
        Veruduzi::SetIdleIntervalForTests(600000, 150);
    }
};

TEST_F(FailedOpenTest, ModuleWithoutDatabaseLivesButEndsOnTheShortInterval)
{
    // Connects without a login, because the test checks that the login itself fails.
    auto client = ConnectWithoutLogin();
    // No user can log in on a set that does not open; the call fails and
    // the session lives on.
    EXPECT_THROW(client->call(QStringLiteral("login"), { kTestUser, QString() }), ServerError);
    EXPECT_THROW(client->open(1, QStringLiteral("select 1 from userinfo")), ServerError);
    EXPECT_FALSE(QFile::exists(BusinessDbPath(QStringLiteral("nodb")))) << "opening never creates a set";
    // No Isactive is sent, so the session must end on its own within 3,000 ms.
    EXPECT_TRUE(WaitFor([&] { return m_server.sessionCount() == 0; }, 3000));
    EXPECT_THROW(client->call(QStringLiteral("Isactive")), LinkError);
}

TEST_F(WireTest, TwentyClientsAtOnceDoNotInterfere)
{
    // Sets the news id of the set before the threads start, so each session starts from the same
    // value.
    ServerState::SetNewsId(QStringLiteral("默认帐套"), QStringLiteral("1000"));
    // Each client adds lines to the draft (its goods the client's number,
    // their quantity the round's): a user who may enter sales may.
    constexpr int kClients = 20;
    for (int c = 0; c < kClients; ++c) {
        // Users 100 to 119, one per client, each named after its number.
        Exec(QStringLiteral("deroziv"), QStringLiteral("insert into userinfo (id, name) values (?, ?)"), { 100 + c, QStringLiteral("用户%1").arg(c) });
        // Gives each user the right named in rightinfo, so its inserts into the draft are allowed.
        Exec(QStringLiteral("deroziv"), QStringLiteral("insert into userright (userid, rightid, ifhave) select ?, id, 'true' from rightinfo "
                                                       "where name='销售单录入权限'"), { 100 + c });
    }
    constexpr int kRounds = 15;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // c is captured by value. Each thread owns its WireClient, so no link is shared.
        threads.emplace_back([&, c] {
            WireClient client;
            // A failed connect is counted instead of asserted, because gtest assertions inside a
            // thread cannot end the test.
            if (!client.connectTo(QStringLiteral("127.0.0.1"), m_server.port())) {
                ++failures;
                return;
            }
            try {
                const QString user = QStringLiteral("用户%1").arg(c);
                LogIn(client, user);
                // setparam must answer with the database and the set's name for every user.
                if (client.call(QStringLiteral("setparam"), { user + QStringLiteral("|2012-08-28") })
                    != QStringLiteral("deroziv|默认帐套"))
                    ++failures;
                for (int r = 0; r < kRounds; ++r) {
                    // Each client stores its own value, for example 34 for client 3 in round 4.
                    // ifgetnews must give that value back, so a session does not see another
                    // client's news id.
                    client.call(QStringLiteral("updatenewsid"), { QString::number(c * 10 + r) });
                    const QString news = client.call(QStringLiteral("ifgetnews"));
                    EXPECT_EQ(news, QString::number(c * 10 + r)) << "client " << c;
                    // The provider cycles 1 to 6 by round. Each client inserts goods 1000 + c with
                    // quantity r.
                    EXPECT_EQ(client.exec(1 + r % 6, QStringLiteral("insert into detailcheck (checkid, goodsid, number) values (900, %1, %2)")
                                                         .arg(1000 + c)
                                                         .arg(r)),
                              1);
                    // The count runs through a provider other than the insert's, offset by c.
                    // After round r there are r + 1 rows with a maximum of r, for example 1 and 0
                    // after round 0.
                    const Wire::RowSet set = client.open(1 + (r + c) % 6,
                        QStringLiteral("select count(*), max(number) from detailcheck where goodsid = %1").arg(1000 + c));
                    EXPECT_EQ(set.rows.at(0).at(0).toInt(), r + 1) << "client " << c;
                    EXPECT_EQ(set.rows.at(0).at(1).toInt(), r) << "client " << c;
                    client.call(QStringLiteral("Isactive"));
                }
            } catch (const std::exception& e) {
                // A client's exception is recorded as a test failure and ends only that thread.
                ADD_FAILURE() << "client " << c << ": " << e.what();
                ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Every client wrote one line per round: 20 × 15 = 300 rows with goods 1000 and above.
    EXPECT_EQ(One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from detailcheck where goodsid >= 1000")).toInt(), kClients * kRounds);
}

} // namespace
