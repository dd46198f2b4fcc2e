// backup, dckqdata and restore through a real server: table files in
// outtemp that equal the tables, one snapshot while another client posts,
// and an account set restored from both backup forms with its totals.
#include "maintenancefixture.h"
#include "threadrun.h"

#include "backupfile.h"
#include "snapshot.h"

#include <QDirIterator>
#include <atomic>

namespace {

// Seeds, in beforeStart, the rows every backup test uses: two stores, three goods with stock in
// store 1, a current month, and sign-ins around March 2004.
class BackupTest : public MaintenanceFixture {
protected:
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        // insert or replace, so both stores hold these names whatever the set already had.
        Exec(kDb, QStringLiteral("insert or replace into store (id, name) values (1, '总店'), (2, '分店')"));
        for (int g = 1; g <= 3; ++g)
            Exec(kDb, QStringLiteral("insert into goods (id, name, class, jhprice) values (?, ?, '/其它', 4)"), { g, QStringLiteral("商品%1").arg(g) });
        // Opening stock equals current stock, 1000 units worth 4000 per good, so qckcnumber -
        // kcnumber counts the units sold since.
        for (int g = 1; g <= 3; ++g)
            Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 1, ?, 1000, 4000, 1000, 4000)"),
                 { g, g });
        // The 标识 rows of these tables are set to 10, above the ids 1 to 3 seeded here.
        Exec(kDb, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('store','goods','storegoods')"));
        Exec(kDb, QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        Exec(kDb, QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2024-01-01')"));
        // Ids 2 and 3 fall in March 2004; id 1 is on the leap day before it and id 4 on the day
        // after March ends.
        Exec(kDb, QStringLiteral("insert into timebook (id, rq, employeeid, qdtime, bsmc) values "
                                 "(1, '2004-02-29', 1, '08:00:00', '上班'), (2, '2004-03-01', 1, '08:01:00', '上班'), "
                                 "(3, '2004-03-31', 2, '17:59:00', '下班'), (4, '2004-04-01', 2, '08:00:00', '上班')"));
    }

    // What the reports show: stock per store, subject balances,
    // receivables and sales by month.
    static QString Totals()
    {
        // Rows are sorted by kind and key, and numbers are printed with 12 significant digits, so
        // two sets with equal totals give equal text.
        QStringList out;
        Direct(kDb, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("select 'stock', storeid, sum(kcnumber), sum(kcmoney) from storegoods group by storeid union all "
                                  "select 'subject', id, ljmoney, bymoney from subject union all "
                                  "select 'receivable', 0, sum(ysmoney), sum(yfmoney) from customer union all "
                                  "select 'sales', substr(rq,1,7), count(*), sum(sfmoney) from maincheck where djtype='零售单' and ifcheck='true' group by substr(rq,1,7) "
                                  "order by 1, 2"));
            while (q.next())
                out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble(), 'g', 12),
                                                         QString::number(q.value(3).toDouble(), 'g', 12));
        });
        return out.join(QLatin1Char('\n'));
    }

    QStringList FilesIn(const QString& folder)
    {
        // Hidden files are listed too, so a stray work file would show up in the comparison.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    // The files of outtemp copied into a folder of the server's backup
    // folder, less those of the tables left out.
    QString CopyOfOuttemp(const QString& name, const QStringList& leftOut = {})
    {
        // Files are matched by completeBaseName, so "customer.db" is left out when leftOut holds
        // "customer".
        const QString folder = QDir(Backup()).filePath(name);
        QDir().mkpath(folder);
        for (const QString& file : QDir(Outtemp()).entryList(QDir::Files))
            if (!leftOut.contains(QFileInfo(file).completeBaseName()))
                QFile::copy(QDir(Outtemp()).filePath(file), QDir(folder).filePath(file));
        return folder;
    }

    // The highest id the set has given its documents: its counter.
    static qint64 DocumentCounter()
    {
        // Read from systemset rather than from max(id), so it shows the counter the set will go on
        // from.
        return One(kDb, QStringLiteral("select cast(f_value as integer) from systemset where mkey='标识' and name='maincheck'")).toLongLong();
    }

    // The tables as text, one after the other.
    static QString TablesText(const QStringList& tables)
    {
        // Each table's name comes before its text, so a difference shows which table it is in.
        QString out;
        for (const QString& table : tables)
            out += table + QLatin1Char('\n') + TableText(BusinessDbPath(kDb), table);
        return out;
    }
};

// The tables that keep their later state when a restore leaves them out:
// the cards and their journal, the price memory and the messages.
const QStringList kCardsAndMessages = { QStringLiteral("card"), QStringLiteral("cardinout"), QStringLiteral("customergoods"),
                                        QStringLiteral("noteinout"), QStringLiteral("news"), QStringLiteral("note") };

TEST_F(BackupTest, OneFilePerTableEqualToTheTable)
{
    auto client = LoggedIn();
    ASSERT_NE(Sell(*client, 1, 80), QStringLiteral("false"));
    // A doubled quote and a newline in the address check that the text is copied exactly.
    Exec(kDb, QStringLiteral("insert into customer (id, name, class, txaddress) values (77, '王''五', '/零售客户', '多行\n地址')"));
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));

    // One lower-case "<table>.db" per backup table.
    QStringList expected;
    for (const QString& table : BackupTables())
        expected << table.toLower() + QStringLiteral(".db");
    expected.sort();
    EXPECT_EQ(FilesIn(Outtemp()), expected) << "one file per table and nothing else";
    for (const QString& table : BackupTables()) {
        const QString file = QDir(Outtemp()).filePath(table.toLower() + QStringLiteral(".db"));
        EXPECT_EQ(FileOne(file, QStringLiteral("pragma integrity_check")), QStringLiteral("ok")) << qPrintable(table);
        // Journal mode "delete", so no journal or WAL file lies beside the table files.
        EXPECT_EQ(FileOne(file, QStringLiteral("pragma journal_mode")), QStringLiteral("delete")) << qPrintable(table);
        EXPECT_EQ(TableText(file, table), TableText(BusinessDbPath(kDb), table)) << qPrintable(table);
    }
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath(QStringLiteral("goods.db")), QStringLiteral("select type from pragma_table_info('goods') where name='jhprice'")),
              QStringLiteral("REAL"))
        << "declared types come along";

    // A second run replaces the files.
    Exec(kDb, QStringLiteral("update customer set name='赵六' where id=77"));
    // The backup runs again after the change; the new name below shows that the file was replaced.
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath(QStringLiteral("customer.db")), QStringLiteral("select name from customer where id=77")), QStringLiteral("赵六"));
    EXPECT_EQ(FilesIn(Outtemp()), expected);
}

TEST_F(BackupTest, MissingTableStopsAfterTheEarlierFiles)
{
    // Dropping one table makes the backup fail partway through.
    Exec(kDb, QStringLiteral("drop table monthtable"));
    auto client = LoggedIn();
    EXPECT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("false"));
    const QStringList files = FilesIn(Outtemp());
    // Files are written in BackupTables order; if monthtable stood at index 4, only the four files
    // before it would remain.
    const int at = int(BackupTables().indexOf(QStringLiteral("monthtable")));
    for (int i = 0; i < BackupTables().size(); ++i)
        EXPECT_EQ(files.contains(BackupTables().at(i).toLower() + QStringLiteral(".db")), i < at) << qPrintable(BackupTables().at(i));
    EXPECT_EQ(files.size(), at) << "no work files left behind";
    // One row comes back, so the failed backup didn't end the session.
    EXPECT_EQ(client->open(1, QStringLiteral("select count(*) from store")).rows.size(), 1) << "the session goes on";
}

TEST_F(BackupTest, MissingOuttempAnswersFalse)
{
    ASSERT_TRUE(QDir(Outtemp()).removeRecursively());
    // Listed after outtemp is gone, so the comparison shows that neither call made it again.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    auto client = LoggedIn();
    EXPECT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("false"));
    EXPECT_EQ(client->call(QStringLiteral("dckqdata"), { QStringLiteral("|2004-03-01|2004-03-31") }), QStringLiteral("false"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Nor was a table file written to the working directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("customer.db"))));
}

TEST_F(BackupTest, OneSnapshotWhileAnotherClientPosts)
{
    auto poster = LoggedIn();
    std::atomic<bool> stop { false };
    std::atomic<int> posted { 0 };
    QString failures;
    // One thread keeps selling on its own session while the last function makes four backups; each
    // backup must be a single consistent snapshot.
    RunOnThreads(
        1,
        [&](int) {
            auto c = LoggedIn();
            while (!stop) {
                // Round robin over goods 1, 2, 3: posted 0 sells good 1, posted 3 sells good 1
                // again.
                if (Sell(*c, 1 + posted % 3, 10) == QLatin1String("false"))
                    break;
                ++posted;
            }
        },
        [&] {
            auto client = LoggedIn();
            for (int run = 0; run < 4; ++run) {
                if (client->call(QStringLiteral("backup")) != QLatin1String("true")) {
                    failures += QStringLiteral("backup failed\n");
                    continue;
                }
                // Every sale in the files has its line, and every line its sale;
                // the stock moved equals the lines sold.
                const QString mc = QDir(Outtemp()).filePath(QStringLiteral("maincheck.db"));
                const QString dc = QDir(Outtemp()).filePath(QStringLiteral("detailcheck.db"));
                const QString sg = QDir(Outtemp()).filePath(QStringLiteral("storegoods.db"));
                // Each count is a query on a single file, so the files agree only if they come
                // from the same moment.
                const QString sales = FileOne(mc, QStringLiteral("select count(*) from maincheck where djtype='零售单'"));
                const QString lines = FileOne(dc, QStringLiteral("select count(*) from detailcheck"));
                const QString audited = FileOne(mc, QStringLiteral("select count(*) from maincheck where djtype='零售单' and ifcheck='true'"));
                const QString sold = FileOne(sg, QStringLiteral("select cast(sum(qckcnumber-kcnumber) as integer) from storegoods"));
                if (sales != lines || audited != sold)
                    failures += QStringLiteral("run %1: sales %2 lines %3 audited %4 sold %5\n").arg(run).arg(sales, lines, audited, sold);
            }
            // Set only after all four runs, so sales go on during every backup.
            stop = true;
        });
    EXPECT_GT(posted.load(), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}

TEST_F(BackupTest, AttendanceOfAPeriod)
{
    struct Case {
        const char* text;
        const char* reply;
        const char* ids; // of the file, "-" when none is written
    };
    const Case cases[] = {
        { "|2004-03-01|2004-03-31", "true", "2,3" },
        // Either spelling of a date reads as that date, never as text that
        // sorts after "2004-03-31".
        { "|2004-3-1|2004-3-31", "true", "2,3" },
        { "|2004-02-29|2004-3-1", "true", "1,2" },
        // What is no date, or a period ending before it begins, writes no
        // empty file that looks like a month without sign-ins.
        { "x|2004-04-01|2004-03-01", "false", "-" },
        { "|2004-03-01' or '1'='1|2004-12-31", "false", "-" },
        { "|2004-02-30|2004-03-31", "false", "-" },
        { "|2004/03/01|2004/03/31", "false", "-" },
        { "|2005-03-01|2005-03-31", "此期间没有签到记录。", "-" },
        { "|2004-03-01", "false", "-" },
        { "", "false", "-" },
    };
    auto client = LoggedIn();
    const QString file = QDir(Outtemp()).filePath(QStringLiteral("timebook.db"));
    for (const Case& c : cases) {
        // Removed first, so a file found afterwards can only come from this case.
        QFile::remove(file);
        EXPECT_EQ(client->call(QStringLiteral("dckqdata"), { QString::fromUtf8(c.text) }), QString::fromUtf8(c.reply)) << c.text;
        if (QLatin1String(c.ids) == QLatin1String("-")) {
            EXPECT_FALSE(QFileInfo::exists(file)) << c.text;
            continue;
        }
        // coalesce makes a file with no rows give an empty string instead of null.
        EXPECT_EQ(FileOne(file, QStringLiteral("select coalesce(group_concat(id, ','), '') from (select id from timebook order by id)")), QString::fromUtf8(c.ids))
            << c.text;
        // Only timebook.db is written.
        EXPECT_EQ(FilesIn(Outtemp()), QStringList { QStringLiteral("timebook.db") });
    }
}

TEST_F(BackupTest, RestoreRoundTripInEveryForm)
{
    auto client = LoggedIn();
    // Six sales across goods 1, 2, 3 with quantities 10 to 15: the first three are in February and
    // the last three in March.
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(Sell(*client, 1 + i % 3, 10 + i, i < 3 ? QStringLiteral("2024-02-10") : QStringLiteral("2024-03-05")), QStringLiteral("false"));
    // Taken before the backup, since each restore must return to these totals.
    const QString totals = Totals();

    // The table files of backup, as a folder and packed; the set's own file,
    // as a file and packed. (A head office's backup first raises its marks
    // of the records it holds: the set is taken as it stands then.)
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    // Taken after the backup, since the backup itself may change the set.
    const QString tables = SetText();
    const QString folder = QDir(Backup()).filePath(QStringLiteral("tables"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList tableFiles;
    for (const QString& name : QDir(Outtemp()).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(QDir(Outtemp()).filePath(name), QDir(folder).filePath(name)));
        tableFiles << QDir(folder).filePath(name);
    }
    TBackupFile archive;
    ASSERT_TRUE(archive.PackArchive(tableFiles, QDir(Backup()).filePath(QStringLiteral("tables.bck"))));
    // The set's own file sits in a subfolder of the backup folder.
    const QString setFile = QDir(Backup()).filePath(QStringLiteral("copy/deroziv.db"));
    QDir().mkpath(QFileInfo(setFile).absolutePath());
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), setFile));
    ASSERT_TRUE(archive.PackArchive({ setFile }, QDir(Backup()).filePath(QStringLiteral("set.bck"))));

    const QStringList sources = { folder, QDir(Backup()).filePath(QStringLiteral("tables.bck")), setFile, QDir(Backup()).filePath(QStringLiteral("set.bck")) };
    for (const QString& source : sources) {
        // One more sale before each restore, so the set differs from every backup and a no-op
        // restore would fail the checks.
        ASSERT_NE(Sell(*client, 2, 99, QStringLiteral("2024-03-20")), QStringLiteral("false"));
        ASSERT_NE(Totals(), totals);
        // The highest document id handed out so far; the counter must not fall below it, so ids
        // given after the backup are not handed out again.
        const qint64 given = One(kDb, QStringLiteral("select max(id) from maincheck")).toLongLong();
        EXPECT_EQ(client->call(QStringLiteral("restore"), { source }), QStringLiteral("true")) << qPrintable(source);
        EXPECT_EQ(Totals(), totals) << qPrintable(source);
        EXPECT_EQ(WithoutCounters(SetText()), WithoutCounters(tables)) << qPrintable(source);
        EXPECT_GE(DocumentCounter(), given) << qPrintable(source);
        EXPECT_EQ(One(kDb, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        // A restore runs with no other client in the set: one that comes
        // after it sees the restored rows.
        auto other = LoggedIn();
        const Wire::RowSet rows = other->open(1, QStringLiteral("select count(*) from maincheck where djtype='零售单'"));
        ASSERT_EQ(rows.rows.size(), 1);
        // 6, the backup's sales, not counting the extra sale made before the restore.
        EXPECT_EQ(rows.rows.at(0).at(0).toLongLong(), 6) << "the other session sees the restored rows";
    }
}

TEST_F(BackupTest, RestoreGivesBackTheCardsAndMessagesOfTheBackup)
{
    Exec(kDb, QStringLiteral("insert into card (id, number, name, ljmoney, qcmoney) values (1, 'K1', '王丽', 100, 100)"));
    Exec(kDb, QStringLiteral("insert into customer (id, number, name, class) values (5, 'C5', '张三', '/零售客户')"));
    auto client = LoggedIn();
    // Tops up card K1 by 50: from 100 to 150 before the backup.
    const QString topUp = QStringLiteral("充值|K1|50|储值卡充值。");
    ASSERT_EQ(client->call(QStringLiteral("cardinout"), { topUp }), QStringLiteral("true"));
    ASSERT_NE(Sell(*client, 1, 10), QStringLiteral("false"));
    // After the backup: a top-up, a spend and a row in each of the other tables.
    auto later = [&] {
        ASSERT_EQ(client->call(QStringLiteral("cardinout"), { topUp }), QStringLiteral("true"));
        ASSERT_EQ(client->call(QStringLiteral("cardinout"), { QStringLiteral("消费|K1|20|储值卡消费。") }), QStringLiteral("true"));
        ASSERT_EQ(client->call(QStringLiteral("writeinfo"), { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("13800000001|手动发送|您好") }),
                  QStringLiteral("true"));
        // Static, so each call of later gives new ids, 101 and then 102.
        static int n = 0;
        ++n;
        Exec(kDb, QStringLiteral("insert into customergoods (id, customerid, goodsid, price, zk) values (?, 5, 1, 9, 1)"), { 100 + n });
        Exec(kDb, QStringLiteral("insert into news (id, rq, fsr, jsr, content) values (?, '2024-03-01', '超级用户', '张三', '到货')"), { 100 + n });
        Exec(kDb, QStringLiteral("insert into note (id, number, content) values (?, 'N', '生日快乐')"), { 100 + n });
        ASSERT_NE(Sell(*client, 2, 30), QStringLiteral("false"));
    };
    QStringList first22 = BackupTables();
    // Keeps the first 22 backup tables.
    first22.erase(first22.begin() + 22, first22.end());

    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    const QString atBackup = TablesText(BackupTables());
    const QString first22AtBackup = TablesText(first22);
    ASSERT_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=1")).toDouble(), 150);
    // The full set of table files at the backup.
    const QString tables = CopyOfOuttemp(QStringLiteral("tables"));
    // as a backup made before wrote it: without the cards and messages, the
    // customers' notes and affairs, the message templates and the red-letter
    // copies' ties
    const QString before = CopyOfOuttemp(QStringLiteral("before"),
        kCardsAndMessages + QStringList { QStringLiteral("customerbz"), QStringLiteral("customersw"), QStringLiteral("workmb"), QStringLiteral("redcopy") });

    ASSERT_NO_FATAL_FAILURE(later());
    ASSERT_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=1")).toDouble(), 180);
    // A full restore gives back the card balance and its journal.
    EXPECT_EQ(client->call(QStringLiteral("restore"), { tables }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=1")).toDouble(), 150) << "the balance at the backup";
    // The one top-up made before the backup.
    EXPECT_EQ(One(kDb, QStringLiteral("select count(*) from cardinout")).toInt(), 1) << "the card journal at the backup";
    EXPECT_EQ(WithoutCounters(TablesText(BackupTables())), WithoutCounters(atBackup));

    // A backup without those tables restores the others and names them in
    // the system's words (the ties, learnt again from the documents, are
    // not among them); they keep their later state.
    ASSERT_NO_FATAL_FAILURE(later());
    const QString keptLater = TablesText(kCardsAndMessages);
    EXPECT_EQ(client->call(QStringLiteral("restore"), { before }),
              QStringLiteral("数据已恢复。此备份中没有以下数据表，这些表未恢复，仍是恢复前的数据：储值卡、储值卡充值消费记录、客户商品价格记录、"
                             "短信收发记录、消息记录、短信、客户备注、事务、事务模板。"));
    // After the second later(), the first 22 tables equal the backup, while the tables in
    // kCardsAndMessages keep their later rows.
    EXPECT_EQ(WithoutCounters(TablesText(first22)), WithoutCounters(first22AtBackup));
    EXPECT_EQ(TablesText(kCardsAndMessages), keptLater);
    // 150 + 50 - 20 = 180: the second later() took the restored balance to 180 again, and that
    // balance stayed.
    EXPECT_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=1")).toDouble(), 180);
}

TEST_F(BackupTest, DamagedOrForeignSourcesChangeNothing)
{
    auto client = LoggedIn();
    ASSERT_NE(Sell(*client, 1, 10), QStringLiteral("false"));
    // The copy comes before the backup, and a sale follows, so the set differs from every source
    // below.
    const QString setFile = QDir(Backup()).filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), setFile));
    ASSERT_EQ(client->call(QStringLiteral("backup")), QStringLiteral("true"));
    ASSERT_NE(Sell(*client, 2, 20), QStringLiteral("false"));
    const QString tables = SetText();

    // keep 0 means half the file: a file of 8192 bytes keeps 4096.
    auto truncated = [&](const QString& from, const QString& to, qint64 keep) {
        QFile in(from);
        in.open(QIODevice::ReadOnly);
        QFile out(to);
        out.open(QIODevice::WriteOnly);
        out.write(in.read(keep > 0 ? keep : in.size() / 2));
        return to;
    };
    // A valid SQLite file whose only table is an unrelated customer table.
    const QString foreign = QDir(Backup()).filePath(QStringLiteral("foreign.db"));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        d.setDatabaseName(foreign);
        d.open();
        QSqlQuery(d).exec(QStringLiteral("create table customer (name text)"));
        QSqlQuery(d).exec(QStringLiteral("insert into customer values ('x')"));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    // A complete copy of the table files, except that maincheck.db is cut in half.
    const QString badFolder = QDir(Backup()).filePath(QStringLiteral("bad"));
    QDir().mkpath(badFolder);
    for (const QString& name : QDir(Outtemp()).entryList(QDir::Files))
        QFile::copy(QDir(Outtemp()).filePath(name), QDir(badFolder).filePath(name));
    QFile::remove(QDir(badFolder).filePath(QStringLiteral("maincheck.db")));
    truncated(QDir(Outtemp()).filePath(QStringLiteral("maincheck.db")), QDir(badFolder).filePath(QStringLiteral("maincheck.db")), 0);
    // A .bck file that holds plain text.
    QFile text(QDir(Backup()).filePath(QStringLiteral("note.bck")));
    text.open(QIODevice::WriteOnly);
    text.write("not an archive");
    text.close();

    const QStringList sources = {
        truncated(setFile, QDir(Backup()).filePath(QStringLiteral("half.db")), 0),
        foreign,
        badFolder,
        QDir(Backup()).filePath(QStringLiteral("note.bck")),
        QDir(Backup()).filePath(QStringLiteral("missing.db")),
        QString(),
    };
    // Each says in words what failed.
    for (const QString& source : sources) {
        // Each reply starts by saying that nothing was restored and ends by saying that the set is
        // unchanged.
        const QString reply = client->call(QStringLiteral("restore"), { source });
        EXPECT_TRUE(reply.startsWith(QStringLiteral("没有恢复任何数据：")) && reply.endsWith(QStringLiteral("帐套中的数据没有任何改变。")))
            << qPrintable(source) << ": " << qPrintable(reply);
        // The set is unchanged after every failed source.
        EXPECT_EQ(SetText(), tables) << qPrintable(source);
    }
    EXPECT_NE(Sell(*client, 3, 5), QStringLiteral("false")) << "the session goes on serving its client";
}

} // namespace
