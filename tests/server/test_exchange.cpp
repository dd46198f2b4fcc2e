// The exchange between a head office and a branch through a real server:
// the head office's account set and a branch's account set on one server,
// packages written into outtemp by dcalldata and fdtozb, carried into
// intemp, and read by dralldata and drfddata.
#include "maintenancefixture.h"

#include <QDirIterator>

namespace {

const QString kBranchDb = QStringLiteral("branch");
const QString kBranchSet = QStringLiteral("分店帐套");

// Every key of the head-office export window, all off.
QString HeadOfficeChoices(const QStringList& on, const QString& dates = QString())
{
    QStringList items;
    for (const char* key : { "CheckBox1", "RadioButton1", "RadioButton2", "CheckBox2", "RadioButton3", "RadioButton4", "CheckBox3",
                             "RadioButton5", "RadioButton6", "CheckBox4", "RadioButton7", "RadioButton8", "CheckBox5", "CheckBox6",
                             "RadioButton12", "RadioButton13", "RadioButton14", "RadioButton9", "RadioButton10", "RadioButton11" })
        items << QStringLiteral("%1=%2").arg(QLatin1String(key), on.contains(QLatin1String(key)) ? QStringLiteral("true") : QStringLiteral("false"));
    items << (dates.isEmpty() ? QStringLiteral("edit1=2024-01-01|edit2=2024-12-31|edit3=2024-01-01|edit4=2024-12-31") : dates);
    return items.join(QLatin1Char('|'));
}

QString BranchChoices(const QStringList& on)
{
    QStringList items { QString() };
    for (const char* key : { "CheckBox1", "RadioButton4", "RadioButton5", "CheckBox6", "RadioButton12", "RadioButton13", "RadioButton14",
                             "RadioButton1", "RadioButton2", "RadioButton3" })
        items << QStringLiteral("%1=%2").arg(QLatin1String(key), on.contains(QLatin1String(key)) ? QStringLiteral("true") : QStringLiteral("false"));
    items << QStringLiteral("edit1=2024-01-01|edit2=2024-12-31|edit4=2024-01-01|edit5=2024-12-31");
    return items.join(QLatin1Char('|'));
}

class ExchangeTest : public MaintenanceFixture {
protected:
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        AddSet(kBranchSet, kBranchDb);
        // Head office: two stores, three goods with stock, a customer with
        // an opening receivable, and documents.
        Exec(kDb, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        for (int g = 1; g <= 3; ++g) {
            Exec(kDb, QStringLiteral("insert into goods (id, number, name, class) values (?, ?, ?, '/镜片')"),
                 { g, QStringLiteral("G%1").arg(g), QStringLiteral("商品%1").arg(g) });
            Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 2, ?, 10, 100, 7, 70)"),
                 { g, g });
        }
        Exec(kDb, QStringLiteral("insert into customer (id, number, name, qcysmoney, ysmoney, pjrq, description) values "
                                 "(5, 'K001', '张三', 100, 180, '2024-02-01', '老客户'), (6, 'K002', '李四', 0, 0, '2024-02-01', '')"));
        AddDocument(kDb, 1, QStringLiteral("HX1"), QStringLiteral("零售单"), 5, QStringLiteral("true"), QStringLiteral("false"), 80);
        AddDocument(kDb, 2, QStringLiteral("HX2"), QStringLiteral("销售订单"), 6, QStringLiteral("true"), QStringLiteral("false"), 50);
        AddDocument(kDb, 3, QStringLiteral("HX3"), QStringLiteral("零售单"), 5, QStringLiteral("true"), QStringLiteral("true"), 20);
        RaiseCounters(kDb);
        // Branch: a customer of its own first, so ids differ between sites.
        Exec(kBranchDb, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        Exec(kBranchDb, QStringLiteral("insert into customer (id, number, name, description) values (1, 'B900', '王五', '分店备注'), (2, 'K002', '李四', '分店的话')"));
        RaiseCounters(kBranchDb);
    }

    static void AddDocument(const QString& db, int id, const QString& number, const QString& type, int customer, const QString& audited,
                            const QString& reversed, double amount, const QString& date = QStringLiteral("2024-03-01"))
    {
        Exec(db, QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney, description) "
                                "values (?, ?, ?, ?, ?, ?, ?, 2, ?, '单据备注')"),
             { id, number, type, date, audited, reversed, customer, amount });
        for (int line = 1; line <= 2; ++line)
            Exec(db, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je) values (?, ?, ?, 1, ?, ?)"),
                 { id * 10 + line, id, line, amount / 2, amount / 2 });
    }

    static void RaiseCounters(const QString& db)
    {
        for (const char* table : { "store", "goods", "storegoods", "customer", "maincheck", "detailcheck", "customerbl" })
            Exec(db, QStringLiteral("update systemset set f_value=(select coalesce(max(id),0) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
    }

    std::unique_ptr<WireClient> Branch()
    {
        auto c = Connect();
        EXPECT_EQ(c->call(QStringLiteral("setzt"), { kBranchSet }), QStringLiteral("true"));
        c->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
        return c;
    }

    // What the client does between the sites: outtemp's files into an
    // emptied intemp.
    void Carry()
    {
        QDir in(Intemp());
        for (const QString& name : in.entryList(QDir::Files))
            in.remove(name);
        QDir out(Outtemp());
        for (const QString& name : out.entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(out.filePath(name), in.filePath(name)));
            out.remove(name);
        }
    }

    QStringList Files(const QString& folder) const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    static QString SetOf(const QString& db)
    {
        QString out;
        for (const QString& table : BackupTables())
            out += table + QLatin1Char('\n') + TableText(BusinessDbPath(db), table);
        return out;
    }
};

TEST_F(ExchangeTest, HeadOfficePackageImportedAtBranchAndAppliedTwiceAddsNothing)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"),
                           { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox5", "RadioButton10" }) }),
              QStringLiteral("true"));
    EXPECT_EQ(Files(Outtemp()), QStringList({ "customer.db", "detailcheck.db", "goods.db", "maincheck.db", "store.db", "storegoods.db",
                                              "t_blob.db", "userinfo.db", "userright.db" }));
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("maincheck.db"), "select count(*) from maincheck"), "3");
    Carry();

    auto branch = Branch();
    const QString before = SetOf(kBranchDb);
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    const QString once = SetOf(kBranchDb);
    EXPECT_NE(once, before);

    // Goods and stock keep the head office's ids; new stock starts at its
    // opening values and moves the stock and capital subjects.
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || name, ',') from (select * from goods order by id)").toString(), "1:商品1,2:商品2,3:商品3");
    EXPECT_EQ(One(kBranchDb, "select group_concat(id || ':' || kcnumber || ':' || kcmoney, ',') from (select * from storegoods order by id)").toString(),
              "1:10.0:100.0,2:10.0:100.0,3:10.0:100.0");
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(), 300);
    // A new customer takes a new id and starts at its opening values; a
    // known one keeps its id.
    const qint64 k001 = One(kBranchDb, "select id from customer where number='K001'").toLongLong();
    EXPECT_EQ(k001, 3);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ysmoney from customer where id=3").toDouble(), 100);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='应收款'").toDouble(), 100);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='期初资本'").toDouble(), 400);
    EXPECT_EQ(One(kBranchDb, "select id from customer where number='K002'").toLongLong(), 2);
    // Documents: the sale as a draft under a new id with its customer by
    // number and its lines, the order keeps its flag, the reversed one
    // stays at home.
    EXPECT_EQ(One(kBranchDb, "select group_concat(number || ':' || djtype || ':' || ifcheck || ':' || customerid, ',') from (select * from maincheck order by number)")
                  .toString(),
              QStringLiteral("HX1:零售单:false:3,HX2:销售订单:true:2"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from detailcheck d join maincheck m on m.id=d.checkid where m.number='HX1'").toInt(), 2);
    // New rows of the shared tables are numbered after the head office's.
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='标识' and name='storegoods'").toString(), "3");
    EXPECT_EQ(One(kBranchDb, "select f_value from systemset where mkey='标识' and name='goods'").toString(), "3");

    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kBranchDb), once);
}

TEST_F(ExchangeTest, BranchDocumentsAtHeadOfficeByNumber)
{
    Exec(kBranchDb, "insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')");
    Exec(kBranchDb, "insert into customer (id, number, name, qcysmoney, ysmoney, jf) values (3, 'B901', '赵六', 50, 70, 9)");
    // Free number; the head office's own document under the same number,
    // type, date and amount; a number the head office uses for another.
    AddDocument(kBranchDb, 1, "FD1", "零售单", 3, "true", "false", 30);
    AddDocument(kBranchDb, 2, "HX1", "零售单", 5, "true", "false", 80);
    AddDocument(kBranchDb, 3, "HX2", "零售单", 0, "true", "false", 40);
    RaiseCounters(kBranchDb);
    // HX1 of the branch names customer 5, which the branch does not have:
    // make it the branch's K002 instead so the package can map it.
    Exec(kBranchDb, "update maincheck set customerid=2 where id=2");

    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("fdtozb"), { BranchChoices({ "CheckBox1", "RadioButton5", "RadioButton2" }) }), QStringLiteral("true"));
    EXPECT_EQ(Files(Outtemp()), QStringList({ "customer.db", "detailcheck.db", "maincheck.db", "systemset.db" }));
    EXPECT_EQ(FileOne(QDir(Outtemp()).filePath("systemset.db"), "select count(*) || ':' || group_concat(name || '=' || f_value) from systemset"),
              "1:本分店标识=2");
    Carry();

    auto office = LoggedIn();
    // HX1 at the head office is a sale of 80 on that date: the same one.
    Exec(kDb, "update maincheck set customerid=6 where id=1");
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true\nHX2 → HX2-02"));
    const QString once = SetOf(kDb);
    EXPECT_EQ(One(kDb, "select group_concat(number || ':' || ifcheck, ',') from (select * from maincheck order by number)").toString(),
              QStringLiteral("FD1:false,HX1:true,HX2:true,HX2-02:false,HX3:true"));
    // The branch's new customer arrives with a new id and none of its
    // balances, and its document points at it.
    const qint64 b901 = One(kDb, "select id from customer where number='B901'").toLongLong();
    EXPECT_GT(b901, 6);
    EXPECT_EQ(One(kDb, "select qcysmoney + ysmoney + jf from customer where number='B901'").toDouble(), 0);
    EXPECT_EQ(One(kDb, "select customerid from maincheck where number='FD1'").toLongLong(), b901);
    EXPECT_EQ(One(kDb, "select count(*) from detailcheck d join maincheck m on m.id=d.checkid where m.number='HX2-02'").toInt(), 2);

    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("true"));
    EXPECT_EQ(SetOf(kDb), once);
}

TEST_F(ExchangeTest, MissingFolderAnswersFalseAndWritesNothing)
{
    auto office = LoggedIn();
    const QString before = SetOf(kDb);
    ASSERT_TRUE(QDir(Outtemp()).removeRecursively());
    ASSERT_TRUE(QDir(Intemp()).removeRecursively());
    EXPECT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "RadioButton10" }) }), QStringLiteral("false"));
    EXPECT_EQ(office->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("false"));
    EXPECT_EQ(office->call(QStringLiteral("dralldata")), QStringLiteral("false"));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("false"));
    EXPECT_EQ(SetOf(kDb), before);
    EXPECT_FALSE(QFileInfo::exists(Outtemp()));
}

TEST_F(ExchangeTest, MissingFileSkipsItsSection)
{
    auto office = LoggedIn();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"),
                           { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "CheckBox5", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    for (const char* name : { "goods.db", "userinfo.db" })
        ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath(QLatin1String(name))));
    auto branch = Branch();
    ASSERT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    EXPECT_EQ(One(kBranchDb, "select count(*) from goods").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select count(*) from storegoods").toInt(), 0);
    EXPECT_EQ(One(kBranchDb, "select group_concat(name) from userinfo").toString(), "超级用户");
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck").toInt(), 2);
    EXPECT_EQ(One(kBranchDb, "select count(*) from customer").toInt(), 3);
}

TEST_F(ExchangeTest, DamagedOrForeignPackageChangesNothing)
{
    auto office = LoggedIn();
    auto branch = Branch();
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    const QString branchBefore = SetOf(kBranchDb);
    const QString officeBefore = SetOf(kDb);
    // A head-office package is no branch package once it has lost its
    // lines; a branch package (no t_blob.db) is no head-office package.
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath("detailcheck.db")));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("此数据包不是分店导出的数据。"));
    ASSERT_TRUE(QFile::remove(QDir(Intemp()).filePath("t_blob.db")));
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("此数据包不是总部导出的数据。"));
    EXPECT_EQ(SetOf(kDb), officeBefore);
    EXPECT_EQ(SetOf(kBranchDb), branchBefore);

    // A package file whose pages are damaged is refused before any write.
    ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "RadioButton10" }) }),
              QStringLiteral("true"));
    Carry();
    QFile file(QDir(Intemp()).filePath("maincheck.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 4096);
    for (int i = 4096 + 8; i < bytes.size(); i += 7)
        bytes[i] = char(0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_EQ(branch->call(QStringLiteral("dralldata")), QStringLiteral("操作失败。"));
    EXPECT_EQ(office->call(QStringLiteral("drfddata")), QStringLiteral("此数据包不是分店导出的数据。"));
    EXPECT_EQ(SetOf(kBranchDb), branchBefore);
    EXPECT_EQ(SetOf(kDb), officeBefore);
}

} // namespace
