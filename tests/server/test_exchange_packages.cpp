// What the export methods put into a package: watermarks seeded and read,
// the id lists of records and documents and their bound, the customers a
// selection reaches.
#include "exchangefixture.h"
#include "threadrun.h"

namespace {
using namespace exchangetest;

// Adds helpers for reading and clearing the export folder, and for copying counters onto
// watermarks, to the exchange fixture used by every test below.
class PackageTest : public ExchangeTest {
protected:
    // Reads one table of one package file as its column values, in id order, joined with commas:
    // ids 5 and 6 give "5,6". group_concat gives null on no rows and coalesce turns that into "",
    // so an empty table compares equal to QString().
    QString Rows(const QString& file, const QString& table, const QString& column = QStringLiteral("id"))
    {
        return FileOne(QDir(Outtemp()).filePath(file),
                       QStringLiteral("select coalesce(group_concat(%1, ','), '') from (select %1 from %2 order by id)").arg(column, table));
    }
    // Deletes the files from the last export, so the existence checks and Rows see only what the
    // next call writes. entryList(QDir::Files) lists plain files only, so subfolders stay.
    void Empty()
    {
        QDir out(Outtemp());
        for (const QString& name : out.entryList(QDir::Files))
            out.remove(name);
    }
    // What the client does after packing: each watermark to its table's
    // counter as read before the export.
    static void Advance(const QString& db, const QString& group, const QString& name, const QString& table)
    {
        // The subquery takes the counter row of group '标识' named after the table and writes it
        // onto the watermark. If no such counter row exists, the watermark becomes null.
        Exec(db, QStringLiteral("update systemset set f_value=(select f_value from systemset where mkey='标识' and name=?) where mkey=? and name=?"),
             { table, group, name });
    }
};

TEST_F(PackageTest, FirstExportOfNewRowsSeedsWatermarksAndNextOneOverlapsByOneRow)
{
    auto office = LoggedIn();
    // Both exports use the same choices, so any difference between the two packages comes only
    // from the watermarks.
    const QString choices = HeadOfficeChoices({ "CheckBox1", "RadioButton2", "CheckBox2", "RadioButton4", "RadioButton9" });
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { choices }), QStringLiteral("true"));
    // Seven watermarks, and the first document the package offers.
    EXPECT_EQ(One(kDb, "select count(*) || ':' || group_concat(distinct f_value) from systemset where mkey='导出公司数据' and name<>'数据包序号'")
                  .toString(),
              "8:0");
    EXPECT_EQ(One(kDb, "select f_value from systemset where mkey='导出公司数据' and name='本数据包起始单据'").toString(), "0");
    EXPECT_EQ(One(kDb, "select f_value from systemset where mkey='导出公司数据' and name='数据包序号'").toString(), "1");
    EXPECT_EQ(Rows("customer.db", "customer"), "5,6");
    EXPECT_EQ(Rows("goods.db", "goods"), "1,2,3");
    EXPECT_EQ(Rows("storegoods.db", "storegoods"), "1,2,3");
    EXPECT_EQ(Rows("maincheck.db", "maincheck"), "1,2,3");
    EXPECT_EQ(Rows("detailcheck.db", "detailcheck"), "11,12,21,22,31,32");
    // userinfo.db must be absent from the package, while t_blob.db must be present.
    EXPECT_FALSE(QFileInfo::exists(QDir(Outtemp()).filePath("userinfo.db")));
    EXPECT_TRUE(QFileInfo::exists(QDir(Outtemp()).filePath("t_blob.db")));

    // Mimics the client after the first package: each of the four watermarks is copied from its
    // table's counter.
    for (const auto& [name, table] : { std::pair { "最后一个客商的标识", "customer" }, { "最后一个商品的标识", "goods" },
                                       { "最后一个库存商品的标识", "storegoods" }, { "最后一张业务单据的标识", "maincheck" } })
        Advance(kDb, QStringLiteral("导出公司数据"), QString::fromUtf8(name), QLatin1String(table));
    // One new customer and one new document since the watermarks, so the second package has
    // something new to carry.
    Exec(kDb, "insert into customer (id, number, name) values (7, 'K003', '新客')");
    AddDocument(kDb, 4, "HX4", "零售单", 0, "true", "false", 10);
    RaiseCounters(kDb);
    // Clears the folder first; otherwise files left from the first export would be read as the
    // second one's.
    Empty();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { choices }), QStringLiteral("true"));
    // 6 and 7 since the watermark, 5 as the customer of document 3.
    EXPECT_EQ(Rows("customer.db", "customer"), "5,6,7");
    EXPECT_EQ(Rows("goods.db", "goods"), "3");
    EXPECT_EQ(Rows("storegoods.db", "storegoods"), "3");
    EXPECT_EQ(Rows("maincheck.db", "maincheck"), "3,4");
    EXPECT_EQ(Rows("detailcheck.db", "detailcheck"), "31,32,41,42");
}

TEST_F(PackageTest, RecordsAndDocumentsBringTheirCustomersOnce)
{
    // Customer 7 has two records dated in 2024; customer 8 has one record, dated in 2023.
    Exec(kDb, "insert into customer (id, number, name) values (7, 'K003', '王七'), (8, 'K004', '钱八')");
    Exec(kDb, "insert into customerbl (id, customerid, number, name, jcrq) values "
              "(1, 7, 'K003', '王七', '2024-03-02'), (2, 7, 'K003', '王七', '2024-05-02'), (3, 8, 'K004', '钱八', '2023-01-01')");
    RaiseCounters(kDb);
    struct Case {
        QStringList on;
        QString customers;
        QString records;
    };
    const Case cases[] = {
        // records of a period: their customers, then the documents'
        { { "CheckBox6", "RadioButton14", "RadioButton11" }, "5,6,7", "1,2" },
        // every record: every customer, whatever the customer choice said
        { { "CheckBox1", "RadioButton2", "CheckBox6", "RadioButton12", "RadioButton11" }, "5,6,7,8", "1,2,3" },
        // no document in the period: empty documents, no customer file
        { { "RadioButton11" }, QString(), QString() },
    };
    auto office = LoggedIn();
    for (const Case& c : cases) {
        Empty();
        // Reset before each case so the customer watermark lies above every id. Customers in the
        // file then come only through records or documents, not as new rows.
        Exec(kDb, "update systemset set f_value='9999' where mkey='导出公司数据' and name='最后一个客商的标识'");
        // Only the empty case passes dates, and its first pair spans 2030. The other cases keep
        // HeadOfficeChoices' own dates.
        const QString dates = c.customers.isEmpty() ? QStringLiteral("edit1=2030-01-01|edit2=2030-12-31|edit3=2024-01-01|edit4=2024-12-31")
                                                    : QString();
        // The case's choices are streamed after each assertion, so a failure names the case.
        ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices(c.on, dates) }), QStringLiteral("true")) << c.on.join(',').toStdString();
        EXPECT_EQ(Rows("customer.db", "customer"), c.customers) << c.on.join(',').toStdString();
        // The records file is compared only where the case expects records.
        if (!c.records.isEmpty()) {
            EXPECT_EQ(Rows("customerbl.db", "customerbl"), c.records) << c.on.join(',').toStdString();
        }
        if (c.customers.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(QDir(Outtemp()).filePath("customer.db")));
            EXPECT_EQ(Rows("maincheck.db", "maincheck"), QString());
            EXPECT_EQ(Rows("detailcheck.db", "detailcheck"), QString());
        }
    }
}

TEST_F(PackageTest, AboveAThousandDocumentsOnlyTheirLinesTravel)
{
    // Documents 100 to 1100 with a line each, besides the three of the
    // fixture (six lines) and a line of no document: however many documents
    // a package holds, it carries their lines and no others.
    Direct(kDb, [](QSqlDatabase& d) {
        // All 2,002 inserts run in one transaction and are committed once.
        QSqlQuery q(d);
        d.transaction();
        for (int id = 100; id <= 1100; ++id) {
            q.exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback) values (%1, 'N%1', '零售单', '2024-04-01', 'true', 'false')").arg(id));
            q.exec(QStringLiteral("insert into detailcheck (id, checkid) values (%1, %2)").arg(id * 10).arg(id));
        }
        // This line's document id 77777 matches no document, so it must never reach a package.
        q.exec(QStringLiteral("insert into detailcheck (id, checkid) values (99999, 77777)"));
        d.commit();
    });
    RaiseCounters(kDb);
    auto office = LoggedIn();
    struct Case {
        int watermark;
        QString documents;
        QString lines;
    };
    // Documents run from 100 to 1100 with one line each. From watermark 102 that is 1100-102+1 =
    // 999; from 101 it is 1000; from 100 it is 1001. The fixture's documents 1 to 3 lie below
    // every mark, so the expected line count equals the document count, across the 1,000 bound.
    for (const Case& c : { Case { 102, "999", "999" }, Case { 101, "1000", "1000" }, Case { 100, "1001", "1001" } }) {
        Empty();
        // The update below only changes an existing row, so the watermark rows must be seeded by
        // this export first.
        ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({}) }), QStringLiteral("true")); // seeds the rows
        Exec(kDb, "update systemset set f_value=? where mkey='导出公司数据' and name='最后一张业务单据的标识'", { c.watermark });
        ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton9" }) }), QStringLiteral("true"));
        EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("maincheck.db"), "select count(*) from maincheck"), c.documents);
        EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("detailcheck.db"), "select count(*) from detailcheck"), c.lines) << c.watermark;
    }
}

TEST_F(PackageTest, AboveAThousandCustomersOnlyThoseOfTheRecordsTravel)
{
    // 2,000 customers, the records since the mark naming 1,200 of them: the
    // package carries those 1,200, not the whole customer table.
    Exec(kDb, "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i+1 FROM n WHERE i<2999) "
              "insert into customer (id, number, name) select i, 'C'||i, '客'||i from n");
    // Records 1 to 1500 name customers 1000 to 2499, one each.
    Exec(kDb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1500) "
              "insert into customerbl (id, customerid, number, name, jcrq) select i, 999+i, 'C'||(999+i), '客'||(999+i), '2024-03-02' from n");
    RaiseCounters(kDb);
    auto office = LoggedIn();
    Empty();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({}) }), QStringLiteral("true")); // seeds the rows
    // A mark of 301 leaves records 301 to 1500, which is 1,200 records. Those name customers
    // 999+301 = 1300 through 999+1500 = 2499.
    Exec(kDb, "update systemset set f_value='301' where mkey='导出公司数据' and name='最后一个客户病历的标识'");
    // Removes the seeding export's files, which hold every customer.
    Empty();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox6", "RadioButton13", "RadioButton11" }) }), QStringLiteral("true"));
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("customerbl.db"), "select count(*) || ':' || min(id) from customerbl"), "1200:301");
    // id>=1000 leaves out the fixture's customers, which the documents may bring with them.
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("customer.db"), "select count(*) || ':' || min(id) || ':' || max(id) from customer where id>=1000"),
              "1200:1300:2499");
}

TEST_F(PackageTest, ExportsOfTwoSessionsAreServedOneAfterTheOther)
{
    AddDocument(kBranchDb, 1, "FD1", "零售单", 1, "true", "false", 10);
    RaiseCounters(kBranchDb);
    QStringList answers[2];
    // Head office's dcalldata and the branch's fdtozb each run four rounds at once, writing into
    // the same output folder.
    RunOnThreads(2, [&](int i) {
        auto client = i == 0 ? LoggedIn() : Branch();
        for (int round = 0; round < 4; ++round)
            answers[i] << client->call(i == 0 ? QStringLiteral("dcalldata") : QStringLiteral("fdtozb"),
                                       { i == 0 ? HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "RadioButton10" })
                                                : BranchChoices({ "CheckBox1", "RadioButton4", "RadioButton2" }) });
    });
    EXPECT_EQ(answers[0], QStringList(4, QStringLiteral("true")));
    EXPECT_EQ(answers[1], QStringList(4, QStringLiteral("true")));
    // Every file whole, and the documents of one site with their lines.
    const QStringList files = Files(Outtemp());
    EXPECT_TRUE(files.contains("t_blob.db") && files.contains("systemset.db")) << files.join(',').toStdString();
    for (const QString& name : files) {
        // A leftover .part or -journal file, or a failed integrity check, would mean one export's
        // file was cut off by the other's.
        EXPECT_FALSE(name.endsWith(".part") || name.endsWith("-journal")) << name.toStdString();
        EXPECT_EQ(FileOne(QDir(Outtemp()).filePath(name), "PRAGMA integrity_check"), "ok") << name.toStdString();
    }
    const QString documents = Rows("maincheck.db", "maincheck", "number");
    // maincheck.db holds the documents of one site only: HX1 to HX3 with six lines, or FD1 with
    // two.
    EXPECT_TRUE(documents == "HX1,HX2,HX3" || documents == "FD1") << documents.toStdString();
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("detailcheck.db"), "select count(*) from detailcheck").toInt(), documents == "FD1" ? 2 : 6);
}

} // namespace
