// Goods keep the head office's ids at a branch. A goods item a branch of an
// older version added itself (before it kept a site number) took an id that
// head office gives to another item sooner or later: a head-office package carrying that other item is refused, before
// anything is written, whatever the branch holds of its own item; the
// branch's copies of head-office goods pass however head office renamed
// them.
#include "exchangefixture.h"
#include "snapshot.h"

namespace {
using namespace exchangetest;

QString Refusal(const QStringList& records)
{
    return QStringList { QStringLiteral("没有导入任何数据：总部数据包中的记录与本分店自己录入的记录用了同一个标识，"
                                        "导入会把本分店的记录变成总部的另一条记录："),
                         records.join(QLatin1Char('\n')),
                         QStringLiteral("这些记录是本分店在有自己的标识段之前录入的，用了总部的标识。"
                                        "本分店还没有用过的记录可以删除后重新录入（会用本分店自己的标识），再导入；已经用过的，请与总部联系处理这些标识相同的记录。") }
        .join(QLatin1Char('\n'));
}

class ExchangeGoodsTest : public ExchangeTest {
protected:
    // The head office's goods with their stock, stores and customers as a
    // package, taken in at the branch; the branch's answer.
    QString SendGoods()
    {
        EXPECT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3" }) }),
                  QStringLiteral("true"));
        Carry();
        return Branch()->call(QStringLiteral("dralldata"));
    }

    // A goods item added in a site's record editor, numbered by the site's
    // automatic numbering; its id.
    static qint64 AddGoods(WireClient& client, const QString& name)
    {
        return client
            .call(QStringLiteral("writeBaseinfo"),
                  { QStringLiteral("镜架录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=") + name, QStringLiteral("true") })
            .toLongLong();
    }

    static void OpeningStock(const QString& db, qint64 goods, int number, int money)
    {
        Exec(db, "update storegoods set qckcnumber=?, qckcmoney=?, kcnumber=?, kcmoney=? where goodsid=? and storeid=2",
             { number, money, number, money, goods });
    }

    static QString Goods(const QString& db)
    {
        return One(db, "select group_concat(id || ':' || number || ':' || name, ',') from (select * from goods order by id)").toString();
    }
};

// What the branch holds of the item it added itself.
enum class Held { OpeningStock, Loan, DocumentLine, Nothing };

struct OwnItemCase {
    const char* what;
    Held held;
    const char* headOfficeName;
    bool refused;
};

class BranchsOwnItem : public ExchangeGoodsTest, public ::testing::WithParamInterface<OwnItemCase> {};

TEST_P(BranchsOwnItem, HeadOfficeItemUnderItsIdIsRefusedWhateverTheBranchHolds)
{
    const OwnItemCase& c = GetParam();
    // The branch has the head office's goods 1-3 and adds an item of its
    // own; head office adds another. Both number goods from the shipped
    // counter, so the two items get the same number as well as the same id.
    ASSERT_EQ(SendGoods(), QStringLiteral("true"));
    ASSERT_EQ(AsOlderBranch(kBranchDb, [&] { return AddGoods(*Branch(), QStringLiteral("分店镜架")); }), 4);
    ASSERT_EQ(AddGoods(*LoggedIn(), QString::fromUtf8(c.headOfficeName)), 4);
    ASSERT_EQ(One(kBranchDb, "select number from goods where id=4").toString(), QStringLiteral("000001"));
    ASSERT_EQ(One(kDb, "select number from goods where id=4").toString(), QStringLiteral("000001"));
    OpeningStock(kDb, 4, 6, 240);
    switch (c.held) {
    case Held::OpeningStock:
        OpeningStock(kBranchDb, 4, 4, 80);
        break;
    case Held::Loan:
        Exec(kBranchDb, "insert into goodsinout (id, customerid, goodsid, jcnumber, jcmoney) values (1, 1, 4, 1, 20)");
        break;
    case Held::DocumentLine:
        Exec(kBranchDb, "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney) "
                        "values (1, 'FD1', '零售单', '2024-03-01', 'true', 'false', 1, 2, 30)");
        Exec(kBranchDb, "insert into detailcheck (id, checkid, goodsid, number, price, je) values (1, 1, 4, 1, 30, 30)");
        break;
    case Held::Nothing:
        break;
    }
    // The package carries a customer the branch has not got, too.
    Exec(kDb, "insert into customer (id, number, name) values (7, 'K003', '钱七')");

    const QString before = SetOf(kBranchDb);
    const QString reply = SendGoods();
    if (c.refused) {
        EXPECT_EQ(reply, Refusal({ QStringLiteral("商品：本分店的“000001 分店镜架”，总部的“000001 %1”").arg(QString::fromUtf8(c.headOfficeName)) }));
        EXPECT_EQ(SetOf(kBranchDb), before);
    } else {
        EXPECT_EQ(reply, QStringLiteral("true"));
        EXPECT_EQ(One(kBranchDb, "select name from goods where id=4").toString(), QString::fromUtf8(c.headOfficeName));
        EXPECT_EQ(One(kBranchDb, "select count(*) from customer where number='K003'").toInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Held, BranchsOwnItem,
                         ::testing::Values(OwnItemCase { "OpeningStock", Held::OpeningStock, "总部镜片", true },
                                           OwnItemCase { "GoodsLentOut", Held::Loan, "总部镜片", true },
                                           OwnItemCase { "DocumentLine", Held::DocumentLine, "总部镜片", true },
                                           // No stock yet: the item would still become another one.
                                           OwnItemCase { "Nothing", Held::Nothing, "总部镜片", true },
                                           // Head office entered the branch's item itself and it
                                           // took the same id, number and name.
                                           OwnItemCase { "SameItemAtHeadOffice", Held::OpeningStock, "分店镜架", false }),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ExchangeGoodsTest, CopiesOfHeadOfficeGoodsPassHoweverHeadOfficeRenamedThem)
{
    ASSERT_EQ(SendGoods(), QStringLiteral("true"));
    // The branch sells goods 1 and 2 and holds their stock.
    AddDocument(kBranchDb, 1, "FD1", "零售单", 1, "true", "false", 30);
    Exec(kDb, "update goods set name='商品1改' where id=1");
    Exec(kDb, "update goods set number='G2X', name='商品2改' where id=2");
    EXPECT_EQ(SendGoods(), QStringLiteral("true"));
    EXPECT_EQ(Goods(kBranchDb), "1:G1:商品1改,2:G2X:商品2改,3:G3:商品3");
}

// A branch set made before it kept which goods it took in: a copy is told
// from the branch's own item by its number or its name.
struct UnmarkedCase {
    const char* what;
    const char* number;
    const char* name;
    bool refused;
};

class UnmarkedBranch : public ExchangeGoodsTest, public ::testing::WithParamInterface<UnmarkedCase> {};

TEST_P(UnmarkedBranch, CopyIsToldByNumberOrName)
{
    const UnmarkedCase& c = GetParam();
    Exec(kBranchDb, "delete from systemset where mkey='导入总部的数据'");
    Exec(kBranchDb, "insert into goods (id, number, name, class) values (1, 'G1', '商品1', '/镜片'), (2, ?, ?, '/镜片'), (3, 'G3', '商品3', '/镜片')",
         { QString::fromUtf8(c.number), QString::fromUtf8(c.name) });
    Exec(kBranchDb, "insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values "
                    "(1, 2, 1, 10, 100, 7, 70), (2, 2, 2, 4, 80, 4, 80), (3, 2, 3, 10, 100, 7, 70)");
    RaiseCounters(kBranchDb);
    const QString before = SetOf(kBranchDb);
    const QString reply = SendGoods();
    if (c.refused) {
        EXPECT_EQ(reply, Refusal({ QStringLiteral("商品：本分店的“%1 %2”，总部的“G2 商品2”").arg(QString::fromUtf8(c.number), QString::fromUtf8(c.name)) }));
        EXPECT_EQ(SetOf(kBranchDb), before);
    } else {
        EXPECT_EQ(reply, QStringLiteral("true"));
        EXPECT_EQ(Goods(kBranchDb), "1:G1:商品1,2:G2:商品2,3:G3:商品3");
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, UnmarkedBranch,
                         ::testing::Values(UnmarkedCase { "Same", "G2", "商品2", false },
                                           UnmarkedCase { "RenamedAtHeadOffice", "G2", "旧名称", false },
                                           UnmarkedCase { "RenumberedAtHeadOffice", "G2-旧", "商品2", false },
                                           UnmarkedCase { "NumberInAnotherCase", "g2", "旧名称", false },
                                           UnmarkedCase { "BranchsOwnItem", "B001", "分店镜架", true }),
                         [](const auto& info) { return std::string(info.param.what); });

// A new branch enters goods of its own before it takes its first package:
// both sites number goods from the shipped counter, so the branch's item and
// head office's first item share number and id.
TEST_F(ExchangeGoodsTest, FreshBranchsOwnGoodsAreNotTakenOverByItsFirstPackage)
{
    Exec(kDb, "update goods set number='000001', name='总部镜片' where id=1");
    OpeningStock(kDb, 1, 6, 240);
    ASSERT_EQ(AsOlderBranch(kBranchDb, [&] { return AddGoods(*Branch(), QStringLiteral("分店镜架")); }), 1);
    ASSERT_EQ(One(kBranchDb, "select number from goods where id=1").toString(), QStringLiteral("000001"));
    OpeningStock(kBranchDb, 1, 4, 80);
    Exec(kBranchDb, "update subject set qcmoney=80, ljmoney=80 where name in ('库存商品', '期初资本')");
    const QString before = SetOf(kBranchDb);
    EXPECT_EQ(SendGoods(), Refusal({ QStringLiteral("商品：本分店的“000001 分店镜架”，总部的“000001 总部镜片”") }));
    EXPECT_EQ(SetOf(kBranchDb), before);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(),
                     One(kBranchDb, "select sum(kcmoney) from storegoods").toDouble());

    // Once the branch has deleted the item (it gives it to head office), the
    // package passes with head office's stock.
    Exec(kBranchDb, "delete from storegoods where goodsid=1");
    Exec(kBranchDb, "delete from goods where id=1");
    Exec(kBranchDb, "update subject set qcmoney=0, ljmoney=0 where name in ('库存商品', '期初资本')");
    EXPECT_EQ(SendGoods(), QStringLiteral("true"));
    EXPECT_EQ(Goods(kBranchDb), "1:000001:总部镜片,2:G2:商品2,3:G3:商品3");
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select kcmoney from storegoods where goodsid=1 and storeid=2").toDouble(), 240);
    EXPECT_DOUBLE_EQ(One(kBranchDb, "select ljmoney from subject where name='库存商品'").toDouble(),
                     One(kBranchDb, "select sum(kcmoney) from storegoods").toDouble());
}

// A branch made from the head office's backup holds head office's goods
// and then adds its own.
struct BackupCase {
    const char* what;
    bool exportedBefore; // head office exported its goods before the backup
    const char* renamed; // what head office renamed its goods 2 to afterwards
    QStringList named;   // the refusal's lines
};

class BranchFromBackup : public ExchangeGoodsTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(BranchFromBackup, OwnGoodsAreToldFromHeadOfficesCopies)
{
    const BackupCase& c = GetParam();
    if (c.exportedBefore) {
        ASSERT_EQ(LoggedIn()->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox2", "RadioButton3" }) }), QStringLiteral("true"));
    }
    QFile::remove(BusinessDbPath(kBranchDb));
    ASSERT_TRUE(SnapshotDatabase(BusinessDbPath(kDb), BusinessDbPath(kBranchDb)));
    ASSERT_EQ(AddGoods(*Branch(), QStringLiteral("分店镜架")), 4);
    OpeningStock(kBranchDb, 4, 4, 80);
    ASSERT_EQ(AddGoods(*LoggedIn(), QStringLiteral("总部镜片")), 4);
    Exec(kDb, "update goods set name=? where id=2", { QString::fromUtf8(c.renamed) });
    const QString before = SetOf(kBranchDb);
    EXPECT_EQ(SendGoods(), Refusal(c.named));
    EXPECT_EQ(SetOf(kBranchDb), before);
}

INSTANTIATE_TEST_SUITE_P(
    Backup, BranchFromBackup,
    ::testing::Values(
        BackupCase { "ExportedBefore", true, "商品2改", { QStringLiteral("商品：本分店的“000001 分店镜架”，总部的“000001 总部镜片”") } },
        BackupCase { "NeverExported", false, "商品2", { QStringLiteral("商品：本分店的“000001 分店镜架”，总部的“000001 总部镜片”") } },
        // What head office held when it had never exported counts as the
        // branch's own: a copy head office renamed since is named too.
        BackupCase { "NeverExportedRenamed", false, "商品2改",
                     { QStringLiteral("商品：本分店的“G2 商品2”，总部的“G2 商品2改”"),
                       QStringLiteral("商品：本分店的“000001 分店镜架”，总部的“000001 总部镜片”") } }),
    [](const auto& info) { return std::string(info.param.what); });


} // namespace
