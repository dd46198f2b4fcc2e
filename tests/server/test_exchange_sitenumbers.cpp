// A branch's own records take ids of the range of its site number, which it
// draws once and keeps whatever store it names: a store picked by mistake
// is corrected without any id changing, records entered before the first
// export travel as they are, two new branches never give one id twice, a
// number two branches drew alike is given up by the one head office has
// not taken in, and a branch that counted in its store's range keeps it.
// Every site's books hold after each step.
#include "sitenumbersfixture.h"

namespace {
using namespace exchangetest;
} // namespace

// The east branch names the west branch's store by mistake and enters and
// buys goods of its own; the west branch, rightly on that store, does the
// same. Their goods never share an id. Head office takes the west branch
// and refuses the east one in words; once the east branch has read head
// office's package it names its own store (its ids stay what they are) and
// head office takes it under that store: every goods item has its own name
// everywhere and every purchase is filed under its own branch.
TEST_F(SiteNumbers, AStorePickedByMistakeIsCorrectedWithoutAnIdChanging)
{
    SendGoods();
    auto east = Branch();
    auto west = LoggedInOn(kWestSet);
    ASSERT_EQ(NameStore(*east, QStringLiteral("3")), QStringLiteral("true"));
    DrawApart();
    const QString eastGoods = AddGoods(*east, QStringLiteral("东门自己的镜架"));
    ASSERT_TRUE(Own(kBranchDb).Holds(eastGoods.toLongLong())) << eastGoods.toStdString();
    EXPECT_FALSE(siteranges::OfSite(3).Holds(eastGoods.toLongLong())) << eastGoods.toStdString();
    Buy(*east, eastGoods, 2, 2, 50);
    ExportAt(kBranchSet, QStringLiteral("e1"));

    const QString westGoods = AddGoods(*west, QStringLiteral("西门自己的镜架"));
    ASSERT_TRUE(Own(kWestDb).Holds(westGoods.toLongLong())) << westGoods.toStdString();
    EXPECT_NE(westGoods, eastGoods);
    Buy(*west, westGoods, 3, 3, 60);
    ExportAt(kWestSet, QStringLiteral("w1"));
    BooksHold();

    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("w1")).startsWith(QStringLiteral("true")));
    const QString before = SetOf(kDb);
    const QString refused = ReadAt(QString(), kDb, QStringLiteral("e1"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有导入任何数据：此数据包是以分店“西门分店”的名义导出的"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), before);

    // Head office's package tells the east branch that store 3 is another
    // branch's: it may name its own store now, and no other branch's.
    OfficeExport(QStringLiteral("h1"));
    EXPECT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    const QString eastNumber = QString::number(SiteNumber(kBranchDb));
    const QString goodsBefore = Goods(kBranchDb);
    EXPECT_EQ(NameStore(*east, QStringLiteral("2")), QStringLiteral("true"));
    EXPECT_EQ(QString::number(SiteNumber(kBranchDb)), eastNumber);
    EXPECT_EQ(Goods(kBranchDb), goodsBefore);
    const QString back = NameStore(*east, QStringLiteral("3"));
    EXPECT_TRUE(back.startsWith(QStringLiteral("“西门分店”是另一个分店向总部导出数据时用的仓库"))) << back.toStdString();

    ExportAt(kBranchSet, QStringLiteral("e2"));
    const QString taken = ReadAt(QString(), kDb, QStringLiteral("e2"));
    EXPECT_TRUE(taken.startsWith(QStringLiteral("true"))) << taken.toStdString();
    EXPECT_EQ(NameAt(kDb, eastGoods), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(NameAt(kDb, westGoods), QStringLiteral("西门自己的镜架"));
    EXPECT_EQ(CopiesOf(2), 1);
    EXPECT_EQ(CopiesOf(3), 1);
    EXPECT_EQ(One(kDb, "select group_concat(line) from (select o.storeid || ':' || d.goodsid || 'x' || cast(d.number as integer) as line "
                       "from checkorigin o join detailcheck d on d.checkid=o.checkid order by o.storeid)")
                  .toString(),
              QStringLiteral("2:%1x2,3:%2x3").arg(eastGoods, westGoods));
    BooksHold();
}

// A new branch reads head office's first package and enters goods, an
// employee, a back room and an expense type of its own, moves stock into
// the room, books rent on the expense type, and only then names its store
// and exports: its records travel under the ids they
// were given. Head office's next goods item, employee, store and expense
// type take ids of its own, and the branch takes head office's package.
TEST_F(SiteNumbers, RecordsEnteredBeforeTheFirstExportTravelUnderTheirIds)
{
    Exec(kBranchDb, "delete from systemset where mkey='分店导出数据到总部' and name='本分店标识'");
    SendGoods();
    auto east = Branch();
    const siteranges::Range own = Own(kBranchDb);
    const QString goods = AddGoods(*east, QStringLiteral("东门自己的镜架"));
    const QString clerk = Add(*east, QStringLiteral("员工录入"), QStringLiteral("number=^=FD01|^|name=^=东门店员"));
    const QString room = Add(*east, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=R1|^|name=^=东门后仓"));
    const QString expense = Add(*east, QStringLiteral("费用类型录入"), QStringLiteral("name=^=东门房租|^|class=^=/费用成本类/费用合计"));
    for (const QString& id : { goods, clerk, room, expense })
        EXPECT_TRUE(own.Holds(id.toLongLong())) << id.toStdString();
    const QString rent = Save(*east, QStringLiteral("现金费用单"), QStringLiteral("sfmoney=^=30"), QStringLiteral("subjectid=^=%1|^|je=^=30").arg(expense));
    EXPECT_EQ(Post(*east, QStringLiteral("现金费用单"), rent), QStringLiteral("true"));
    Buy(*east, goods, 2, 2, 50);
    const QString moved = Save(*east, QStringLiteral("同价调拨单"), QStringLiteral("chstoreid=^=2|^|jhstoreid=^=%1").arg(room),
                               QStringLiteral("goodsid=^=%1|^|number=^=1").arg(goods));
    EXPECT_EQ(east->call(QStringLiteral("shcheck"), { QStringLiteral("同价调拨单"), moved, QStringLiteral("审核"), QStringLiteral("yes") }),
              QStringLiteral("true"));
    BooksHold();

    ASSERT_EQ(NameStore(*east, QStringLiteral("2")), QStringLiteral("true"));
    for (const auto& [table, id] : { std::pair { "goods", goods }, std::pair { "employee", clerk }, std::pair { "store", room } })
        EXPECT_EQ(One(kBranchDb, QStringLiteral("select count(*) from %1 where id=?").arg(QLatin1String(table)), { id }).toInt(), 1) << table;
    ExportAt(kBranchSet, QStringLiteral("e1"));
    const QString taken = ReadAt(QString(), kDb, QStringLiteral("e1"));
    EXPECT_TRUE(taken.startsWith(QStringLiteral("true"))) << taken.toStdString();
    EXPECT_EQ(NameAt(kDb, goods), QStringLiteral("东门自己的镜架"));

    auto office = LoggedIn();
    const QString officeGoods = AddGoods(*office, QStringLiteral("总部镜片"));
    const QString officeClerk = Add(*office, QStringLiteral("员工录入"), QStringLiteral("number=^=ZB01|^|name=^=总部店员"));
    const QString officeStore = Add(*office, QStringLiteral("分店仓库录入"), QStringLiteral("number=^=09|^|name=^=南门分店"));
    const QString officeExpense = Add(*office, QStringLiteral("费用类型录入"), QStringLiteral("name=^=总部广告费|^|class=^=/费用成本类/费用合计"));
    for (const QString& id : { officeGoods, officeClerk, officeStore, officeExpense }) {
        EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
        EXPECT_LT(id.toLongLong(), siteranges::kRangesFrom) << id.toStdString();
    }
    OfficeExport(QStringLiteral("h1"));
    const QString reply = ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(NameAt(kBranchDb, officeGoods), QStringLiteral("总部镜片"));
    EXPECT_EQ(NameAt(kBranchDb, goods), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(One(kBranchDb, "select name from employee where id=?", { clerk }).toString(), QStringLiteral("东门店员"));
    EXPECT_EQ(One(kBranchDb, "select name from store where id=?", { room }).toString(), QStringLiteral("东门后仓"));
    EXPECT_EQ(One(kBranchDb, "select name from subject where id=?", { expense }).toString(), QStringLiteral("东门房租"));
    EXPECT_EQ(One(kBranchDb, "select name from subject where id=?", { officeExpense }).toString(), QStringLiteral("总部广告费"));
    EXPECT_EQ(One(kBranchDb, "select ljmoney from subject where id=?", { expense }).toDouble(), 30.0);
    EXPECT_EQ(One(kBranchDb, "select kcnumber from storegoods where storeid=? and goodsid=?", { room, goods }).toDouble(), 1.0);
    BooksHold();
}

// Two new branches each enter and buy goods of their own before their
// first export: they drew different numbers, so their goods never share an
// id; head office takes both, and each branch then holds the other's.
TEST_F(SiteNumbers, TwoNewBranchesNeverGiveOneIdTwice)
{
    SendGoods();
    auto east = Branch();
    auto west = LoggedInOn(kWestSet);
    DrawApart();
    const QString eastGoods = AddGoods(*east, QStringLiteral("东门自己的镜架"));
    const QString westGoods = AddGoods(*west, QStringLiteral("西门自己的镜架"));
    for (const qint64 number : { SiteNumber(kBranchDb), SiteNumber(kWestDb) })
        EXPECT_TRUE(number > 3 && number < siteranges::kSiteNumbers) << number; // no store's number
    EXPECT_NE(eastGoods, westGoods);
    Buy(*east, eastGoods, 2, 2, 50);
    Buy(*west, westGoods, 3, 3, 60);
    ExportAt(kBranchSet, QStringLiteral("e1"));
    ExportAt(kWestSet, QStringLiteral("w1"));
    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).startsWith(QStringLiteral("true")));
    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("w1")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(NameAt(kDb, eastGoods), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(NameAt(kDb, westGoods), QStringLiteral("西门自己的镜架"));
    OfficeExport(QStringLiteral("h1"));
    EXPECT_TRUE(ReadAt(kBranchSet, kBranchDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    EXPECT_TRUE(ReadAt(kWestSet, kWestDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(NameAt(kBranchDb, westGoods), QStringLiteral("西门自己的镜架"));
    EXPECT_EQ(NameAt(kWestDb, eastGoods), QStringLiteral("东门自己的镜架"));
    BooksHold();
}

// Two branches that came to the same number (made from one backup after
// one had drawn it): head office takes the first and refuses the second in
// words; the second gives its number up when it reads head office's
// package, its goods moving with their purchase and stock, and is taken.
TEST_F(SiteNumbers, ANumberTwoBranchesHoldIsGivenUpByTheOneNotTakenIn)
{
    SendGoods();
    KeepSiteNumber(kBranchDb, 500);
    KeepSiteNumber(kWestDb, 500);
    auto east = Branch();
    auto west = LoggedInOn(kWestSet);
    const QString eastGoods = AddGoods(*east, QStringLiteral("东门自己的镜架"));
    const QString westGoods = AddGoods(*west, QStringLiteral("西门自己的镜架"));
    ASSERT_EQ(eastGoods, westGoods);
    Buy(*east, eastGoods, 2, 2, 50);
    const QString bought = Buy(*west, westGoods, 3, 3, 60);
    ExportAt(kBranchSet, QStringLiteral("e1"));
    ExportAt(kWestSet, QStringLiteral("w1"));
    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).startsWith(QStringLiteral("true")));
    const QString before = SetOf(kDb);
    const QString refused = ReadAt(QString(), kDb, QStringLiteral("w1"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有导入任何数据：分店“西门分店”的数据包用第500号标识段"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("已是分店“东门分店”的"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), before);

    OfficeExport(QStringLiteral("h1"));
    EXPECT_TRUE(ReadAt(kWestSet, kWestDb, QStringLiteral("h1")).startsWith(QStringLiteral("true")));
    const qint64 number = SiteNumber(kWestDb);
    EXPECT_NE(number, 500);
    const QString moved = One(kWestDb, "select id from goods where name='西门自己的镜架'").toString();
    EXPECT_TRUE(siteranges::OfSite(number).Holds(moved.toLongLong())) << moved.toStdString();
    EXPECT_EQ(One(kWestDb, "select goodsid from detailcheck where checkid=?", { bought }).toString(), moved);
    EXPECT_EQ(One(kWestDb, "select kcnumber from storegoods where storeid=3 and goodsid=?", { moved }).toDouble(), 3.0);
    // The east branch's goods of that id, which the package brought, stay the east branch's.
    EXPECT_EQ(NameAt(kWestDb, eastGoods), QStringLiteral("东门自己的镜架"));

    ExportAt(kWestSet, QStringLiteral("w2"));
    const QString taken = ReadAt(QString(), kDb, QStringLiteral("w2"));
    EXPECT_TRUE(taken.startsWith(QStringLiteral("true"))) << taken.toStdString();
    EXPECT_EQ(NameAt(kDb, moved), QStringLiteral("西门自己的镜架"));
    EXPECT_EQ(NameAt(kDb, eastGoods), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(CopiesOf(3), 1);
    BooksHold();
}

// A branch of a chain that counted in its store's range (a goods counter of
// its own in it, no site number kept) keeps that range as its number; head
// office, holding no number for it, takes its package under that range.
TEST_F(SiteNumbers, ABranchThatCountedInItsStoresRangeKeepsIt)
{
    const siteranges::Range store = siteranges::OfSite(2);
    Exec(kBranchDb, "update systemset set f_value=? where mkey='标识' and name='goods'", { QString::number(store.low) });
    Exec(kBranchDb, "insert into goods (id, number, name) values (?, 'FD1', '东门旧镜架')", { store.low });
    SendGoods();
    const QString item = AddGoods(*Branch(), QStringLiteral("东门新镜架"));
    EXPECT_EQ(item.toLongLong(), store.low + 1);
    EXPECT_EQ(SiteNumber(kBranchDb), 2);
    ExportAt(kBranchSet, QStringLiteral("e1"));
    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(NameAt(kDb, item), QStringLiteral("东门新镜架"));
    BooksHold();
}

// The branch that picked the wrong store reaches head office first: head
// office takes it under that store, and refuses in words the branch whose
// store it is. Nothing is merged: the two branches' goods have ids of their
// own, each with its own name at head office, and the refused purchase is
// not passed over as one head office holds.
TEST_F(SiteNumbers, TheWrongPickTakenFirstMergesNothing)
{
    SendGoods();
    OfficeExport(QStringLiteral("h0"));
    ASSERT_TRUE(ReadAt(kWestSet, kWestDb, QStringLiteral("h0")).startsWith(QStringLiteral("true")));
    auto east = Branch();
    auto west = LoggedInOn(kWestSet);
    ASSERT_EQ(NameStore(*east, QStringLiteral("3")), QStringLiteral("true"));
    DrawApart();
    const QString eastGoods = AddGoods(*east, QStringLiteral("东门自己的镜架"));
    Buy(*east, eastGoods, 3, 2, 50); // (into the store it named)
    ExportAt(kBranchSet, QStringLiteral("e1"));
    const QString westGoods = AddGoods(*west, QStringLiteral("西门自己的镜架"));
    Buy(*west, westGoods, 3, 3, 60);
    ExportAt(kWestSet, QStringLiteral("w1"));
    EXPECT_NE(eastGoods, westGoods);

    EXPECT_TRUE(ReadAt(QString(), kDb, QStringLiteral("e1")).startsWith(QStringLiteral("true")));
    const QString before = SetOf(kDb);
    const QString refused = ReadAt(QString(), kDb, QStringLiteral("w1"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("没有导入任何数据：此数据包是以分店“西门分店”的名义导出的"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("请总部在【导入分店的数据】窗口中用“改分店的仓库”"))) << refused.toStdString();
    EXPECT_EQ(SetOf(kDb), before);
    EXPECT_EQ(NameAt(kDb, eastGoods), QStringLiteral("东门自己的镜架"));
    EXPECT_EQ(One(kDb, "select count(*) from goods where id=?", { westGoods }).toInt(), 0);
    EXPECT_EQ(CopiesOf(3), 1);
    BooksHold();
}
