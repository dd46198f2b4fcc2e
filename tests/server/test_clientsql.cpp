// What a client's statements may do: those that reach beyond the account
// set's rows (other files, the schema, the connection's settings, code and
// files through functions) are refused and change nothing; the statements
// the client sends go through; the server's own methods on the same
// connection are not hindered.
#include "maintenancefixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ClientSqlTest : public MaintenanceFixture {
protected:
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        // Added before the server starts: its file is what the first test tries to attach, and its
        // name "分店" is what setzt opens in the last test, so each refusal is checked against a set
        // that really exists.
        AddSet(QStringLiteral("分店"), QStringLiteral("fendian"));
    }

    // The error of a statement sent through open (read) or exec (write);
    // empty when it went through.
    static QString ErrorOf(WireClient& client, const QString& sql, bool read)
    {
        try {
            if (read)
                client.open(1, sql);
            else
                client.exec(2, sql);
        } catch (const ServerError& e) {
            // Only ServerError is turned into text; any other exception leaves the helper and
            // fails the test, so a statement that breaks the connection is not mistaken for a
            // refusal.
            return e.text();
        }
        return QString();
    }

    static QString SchemaText(const QString& db)
    {
        // Ordering by type then name makes group_concat give the same text whenever the same
        // schema objects exist, so two calls compare equal only if nothing was created, dropped or
        // renamed; a table goods appears as "table:goods".
        return One(db, QStringLiteral("select group_concat(type||':'||name, ',') from (select * from sqlite_master order by type, name)")).toString();
    }
};

// The baselines are taken before any statement is sent, so a statement that is refused but still
// changed something fails in the checks after the loop.
TEST_F(ClientSqlTest, StatementsBeyondTheSetsRowsAreRefusedAndChangeNothing)
{
    auto client = Connect();
    const QString other = BusinessDbPath(QStringLiteral("fendian"));
    // ATTACH of a new file and VACUUM INTO both aim at this path; its absence after the loop shows
    // neither created it.
    const QString target = QDir(DataDir()).filePath(QStringLiteral("copy.db"));
    const QString schema = SchemaText(QStringLiteral("deroziv"));
    const qint64 goods = One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from goods")).toLongLong();

    struct Case {
        const char* what;
        QString sql;
        bool read; // sent through open
    };
    const Case cases[] = {
        { "attach another set", QStringLiteral("ATTACH DATABASE '%1' AS other").arg(other), false },
        { "attach the server's settings", QStringLiteral("ATTACH '%1' AS settings").arg(ServerSetDbPath()), false },
        { "attach a new file", QStringLiteral("ATTACH '%1' AS made").arg(target), false },
        { "detach", QStringLiteral("DETACH DATABASE temp"), false },
        { "vacuum", QStringLiteral("VACUUM"), false },
        { "vacuum into a file", QStringLiteral("VACUUM INTO '%1'").arg(target), false },
        { "durability off", QStringLiteral("PRAGMA synchronous=OFF"), false },
        { "writable schema", QStringLiteral("PRAGMA writable_schema=1"), false },
        { "journal mode", QStringLiteral("PRAGMA journal_mode=DELETE"), false },
        { "query_only off inside a read", QStringLiteral("PRAGMA query_only=0"), true },
        { "a setting read as rows", QStringLiteral("PRAGMA cache_size=10"), true },
        { "checkpoint", QStringLiteral("PRAGMA wal_checkpoint"), false },
        { "drop a table", QStringLiteral("DROP TABLE goods"), false },
        { "create a table", QStringLiteral("CREATE TABLE made (a)"), false },
        { "create an index", QStringLiteral("CREATE INDEX made_name ON goods(name)"), false },
        { "alter a table", QStringLiteral("ALTER TABLE goods ADD COLUMN made TEXT"), false },
        { "rename a table", QStringLiteral("ALTER TABLE goods RENAME TO goods2"), false },
        { "create a view", QStringLiteral("CREATE VIEW made AS SELECT 1"), false },
        { "create a trigger", QStringLiteral("CREATE TRIGGER made AFTER INSERT ON goods BEGIN DELETE FROM goods; END"), false },
        { "a temporary trigger on a table of the set",
          QStringLiteral("CREATE TEMP TRIGGER made AFTER UPDATE ON main.storegoods BEGIN DELETE FROM main.goods; END"), false },
        { "a virtual table", QStringLiteral("CREATE VIRTUAL TABLE temp.made USING fts4(a)"), false },
        { "a temporary table", QStringLiteral("CREATE TEMP TABLE made (a)"), false },
        { "a temporary view", QStringLiteral("CREATE TEMP VIEW made AS SELECT 1"), false },
        { "reindex", QStringLiteral("REINDEX goods"), false },
        { "analyze", QStringLiteral("ANALYZE"), false },
        { "load code", QStringLiteral("SELECT load_extension('/tmp/made.so')"), true },
        { "a tokenizer pointer", QStringLiteral("SELECT fts3_tokenizer('simple')"), true },
        { "load code inside a stocklines argument",
          QStringLiteral("SELECT * FROM stocklines('select load_extension(''/tmp/made.so'')', 'select 1,1,0,0', 'select 1,1')"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(*client, c.sql, c.read), QStringLiteral("不允许执行此语句。")) << c.what;
    // The select a draft is made from is a client's statement too.
    try {
        // The select goes in as the method's first argument with an empty second one, and its
        // refusal must come back as the same text as a direct statement's.
        client->call(QStringLiteral("makejhthd_query"), { QStringLiteral("select load_extension('/tmp/made.so') as goodsid"), QString() });
        ADD_FAILURE() << "the draft's select ran";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("不允许执行此语句。"));
    }

    EXPECT_EQ(SchemaText(QStringLiteral("deroziv")), schema);
    EXPECT_EQ(One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from goods")).toLongLong(), goods);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The session's connection kept its settings and its one database.
    const Wire::RowSet sync = client->open(1, QStringLiteral("PRAGMA synchronous"));
    ASSERT_EQ(sync.rows.size(), 1);
    EXPECT_EQ(sync.rows.at(0).at(0).toInt(), 2) << "FULL";
    // Any row besides main and temp would be a database still attached despite the refusals, so 0
    // is expected.
    const Wire::RowSet attached = client->open(1, QStringLiteral("select count(*) from pragma_database_list where name not in ('main', 'temp')"));
    ASSERT_EQ(attached.rows.size(), 1);
    EXPECT_EQ(attached.rows.at(0).at(0).toInt(), 0);
    // An update through the same session still commits.
    EXPECT_EQ(client->exec(2, QStringLiteral("update goods set name=name where id=-1")), 0);
}

TEST_F(ClientSqlTest, TheStatementsClientsSendGoThrough)
{
    auto client = Connect();
    struct Case {
        const char* what;
        QString sql;
        bool read;
    };
    // Every write uses a negative id that matches no row, so the cases leave the set's data as it
    // was; reading sqlite_master, table_info and synchronous is allowed where schema changes and
    // setting writes were refused in the first test.
    const Case cases[] = {
        { "the link test", QStringLiteral("select * from systemset where id=0"), true },
        { "a select", QStringLiteral("select id, name from goods where id=-1"), true },
        { "a grouped select with a subquery", QStringLiteral("select class, sum(ysmoney) from customer where id in (select customerid from maincheck) group by class"), true },
        { "a recursive select", QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3) select sum(i) from n"), true },
        { "the schema table read", QStringLiteral("select name from sqlite_master where type='table' and name='goods'"), true },
        { "a table's columns", QStringLiteral("PRAGMA table_info(goods)"), true },
        { "a setting read", QStringLiteral("PRAGMA synchronous"), true },
        { "the stock lines of the set", QStringLiteral("SELECT * FROM stocklines('select id,1,0,0,0,0,0,0,0,0 from maincheck', 'select id,id,0,0 from goods', 'select id,id from store')"), true },
        { "an update", QStringLiteral("update goods set name=name where id=-1"), false },
        { "an insert", QStringLiteral("insert into detailcheck (checkid, goodsid) select id, 1 from maincheck where id=-5"), false },
        { "a delete", QStringLiteral("delete from news where id=-5"), false },
    };
    // Each case must come back with an empty error, so a refusal or any other server error fails
    // it by name.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(*client, c.sql, c.read), QString()) << c.what;
}

TEST_F(ClientSqlTest, TheServersOwnStatementsOnTheSameConnectionAreNotHindered)
{
    // This test calls server methods, so the session starts logged in, and after setzt it is
    // logged in again before the last checks.
    auto client = LoggedIn();
    // The client's own VACUUM INTO is refused first on this session, so backup succeeding below
    // shows the server's statements pass where the same statement from the client does not.
    EXPECT_EQ(ErrorOf(*client, QStringLiteral("VACUUM INTO '/tmp/x.db'"), false), QStringLiteral("不允许执行此语句。"));
    // backup writes its snapshot with VACUUM INTO and attaches each table file.
    EXPECT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    // goods.db in Outtemp shows the backup's files were written, not only that the method answered
    // true.
    EXPECT_TRUE(QFileInfo::exists(QDir(Outtemp()).filePath(QStringLiteral("goods.db"))));
    // setzt opens the other set on the same session, which checks it as before.
    EXPECT_EQ(client->call(QStringLiteral("setzt"), { QStringLiteral("分店") }), QStringLiteral("true"));
    LogIn(*client);
    // Both kinds are checked after the switch: a refusal alone could also come from a connection
    // that refuses everything.
    EXPECT_EQ(ErrorOf(*client, QStringLiteral("DROP TABLE goods"), false), QStringLiteral("不允许执行此语句。"));
    EXPECT_EQ(ErrorOf(*client, QStringLiteral("select count(*) from goods"), true), QString());
}

} // namespace
