// Stocktaking settled through a real server as the stocktaking buttons do
// it: the sheet made with the statement of "生成盘点表", counts written as
// the counting actions write them, "自动盘盈盘亏" sent with the statement of
// the gains-and-losses detail, and its drafts audited with shcheck. The
// stock then holds what the shelf held, and the books agree.
#include "bookinvariants.h"
#include "documentwirefixture.h"

namespace {

const QString Db = QStringLiteral("deroziv");
const QString Done = QStringLiteral("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。");
const QString NothingMade = QStringLiteral("没有实际数量与盘点表数量不同的商品，没有生成盘盈盘亏单。");

class StocktakeOverWire : public DocumentWireFixture {
protected:
    // Two stores 店A (1) and 店B (2); goods 1-4 at 10 a piece, 10 of each
    // in 店A and 5 in 店B; the counterparts; a month open from 2024-01-01.
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        Exec(Db, QStringLiteral("insert or replace into store (id, name) values (1, '店A'), (2, '店B')"));
        const char* names[] = { "镜架A", "镜片B", "镜架C", "镜架D" };
        for (int g = 1; g <= 4; ++g)
            Exec(Db, QStringLiteral("insert into goods (id, number, name, class, jhprice, lsprice) values (?, ?, ?, '/镜架', 10, 50)"),
                 { g, QStringLiteral("G%1").arg(g), QString::fromUtf8(names[g - 1]) });
        int id = 0;
        for (int store = 1; store <= 2; ++store)
            for (int g = 1; g <= 4; ++g) {
                const double n = store == 1 ? 10 : 5;
                Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?,?,?,?,?,?,?)"),
                     { ++id, store, g, n, n * 10, n, n * 10 });
            }
        SeedCounterparts(Db);
        Exec(Db, QStringLiteral("update systemset set f_value='20' where mkey='标识' and name in ('store','goods','storegoods')"));
        PastOpeningStage(Db);
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentWireFixture::SetUp());
        m_client = LoggedIn();
    }

    // "生成盘点表" over every store, or over the listed rows of one goods.
    static void MakeSheet(int goods = 0)
    {
        const QString all = QStringLiteral("update storegoods set pdnumber=kcnumber,pdmoney=kcmoney");
        Exec(Db, goods == 0 ? all : all + QStringLiteral(" where goodsid=") + QString::number(goods));
    }
    // The count typed for a row.
    static void Count(int store, int goods, double counted)
    {
        Exec(Db, QStringLiteral("update storegoods set reallynumber=?,ifcheck='√' where storeid=? and goodsid=?"), { counted, store, goods });
    }
    // "自动盘盈盘亏" with the statement of the detail "盘盈盘亏" opened over
    // the stores of the condition ("店A", or "店A|店B").
    QString Settle(const QString& stores = QStringLiteral("店A|店B"))
    {
        QStringList names;
        for (const QString& s : stores.split(QLatin1Char('|')))
            names << QStringLiteral("store.name='%1'").arg(s);
        return m_client->call(QStringLiteral("pypk_qdetail"),
                              { QStringLiteral("select storegoods.id,storegoods.storeid,storegoods.goodsid,storegoods.pdmoney,goods.number,goods.name,"
                                               "store.name,storegoods.pdnumber,storegoods.reallynumber,"
                                               "storegoods.reallynumber-storegoods.pdnumber as yknumber from goods,storegoods,store "
                                               "where storegoods.goodsid=goods.id and store.id=storegoods.storeid and (")
                                + names.join(QStringLiteral(" or ")) + QStringLiteral(") and ifcheck='√' and reallynumber<>pdnumber order by goods.name") });
    }
    // The drafts of the stocktaking: "djtype store: goods×number ..." in id order.
    static QStringList Drafts()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d,
                QStringLiteral("select m.djtype || ' ' || coalesce(m.jhstoreid, m.chstoreid) || ':' || "
                               "(select group_concat(l.goodsid || 'x' || l.number || '@' || l.price, ' ') from "
                               "(select * from detailcheck where checkid=m.id order by id) l) "
                               "from maincheck m where m.djtype in ('报溢单','报损单') order by m.id"));
            while (q.next())
                out << q.value(0).toString();
        });
        return out;
    }
    // Audits every stocktaking draft still a draft.
    void AuditDrafts()
    {
        QList<QPair<QString, QString>> drafts;
        Direct(Db, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, QStringLiteral("select djtype, id from maincheck where djtype in ('报溢单','报损单') and ifcheck='false' order by id"));
            while (q.next())
                drafts.append({ q.value(0).toString(), q.value(1).toString() });
        });
        for (const auto& [djtype, id] : drafts)
            ASSERT_EQ(m_client->call(QStringLiteral("shcheck"), { djtype, id, QStringLiteral("审核"), QString() }), QStringLiteral("true")) << djtype.toStdString();
    }
    static double Stock(int store, int goods)
    {
        return One(Db, QStringLiteral("select kcnumber from storegoods where storeid=? and goodsid=?"), { store, goods }).toDouble();
    }
    // Debits equal credits, every subject holds its journal, the stock
    // subject follows the stock value and the counterparts' subjects their
    // balances.
    static void ExpectBooks(const char* when)
    {
        Direct(Db, [&](QSqlDatabase& d) {
            EXPECT_EQ(books::SubjectFaults(d) + books::BalanceFaults(d), QStringList()) << when;
        });
        EXPECT_NEAR(One(Db, QStringLiteral("select ljmoney from subject where name='库存商品'")).toDouble(),
                    One(Db, QStringLiteral("select sum(kcmoney - qckcmoney) from storegoods")).toDouble(), 1e-6)
            << when;
        for (const char* pair : { "应收款|ysmoney", "应付款|yfmoney" }) {
            const QStringList p = QString::fromUtf8(pair).split(QLatin1Char('|'));
            EXPECT_NEAR(One(Db, QStringLiteral("select ljmoney from subject where name=?"), { p[0] }).toDouble(),
                        One(Db, QStringLiteral("select total(%1) from customer").arg(p[1])).toDouble(), 1e-6)
                << when << " " << pair;
        }
    }
    // A retail sale or a purchase in 店A, audited.
    void AuditSale(int goods, double number)
    {
        const QString je = QString::number(number * 50);
        const QString id = Save(*m_client, QStringLiteral("零售单"),
                                { { "chstoreid", "1" }, { "customerid", "0" }, { "subjectid", "0" }, { "cjmoney", je }, { "sfmoney", je } },
                                { { { "goodsid", QString::number(goods) }, { "number", QString::number(number) }, { "price", "50" }, { "je", je }, { "zk", "1" } } });
        ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
        ASSERT_EQ(m_client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") }),
                  QStringLiteral("true"));
    }
    void AuditPurchase(int goods, double number)
    {
        const QString je = QString::number(number * 10);
        const QString id = Save(*m_client, QStringLiteral("进货单"), { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", je }, { "sfmoney", "0" } },
                                { { { "goodsid", QString::number(goods) }, { "number", QString::number(number) }, { "price", "10" }, { "je", je } } });
        ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
        ASSERT_EQ(m_client->call(QStringLiteral("shcheck"), { QStringLiteral("进货单"), id, QStringLiteral("审核"), QString() }), QStringLiteral("true"));
    }

    std::unique_ptr<WireClient> m_client;
};

} // namespace

// A sale and a purchase between the sheet and the count: their goods are
// named and not booked; the goods that did not move are; once the shop has
// made their sheet anew (the count confirmed), nothing is left to book.
TEST_F(StocktakeOverWire, GoodsMovedSinceTheSheetAreNamedAndNotBooked)
{
    MakeSheet();
    ASSERT_NO_FATAL_FAILURE(AuditSale(1, 2));
    ASSERT_NO_FATAL_FAILURE(AuditPurchase(2, 3));
    Count(1, 1, 8);  // the shelf after the sale
    Count(1, 2, 13); // after the purchase
    Count(1, 3, 9);  // one missing, nothing moved
    const QString reply = Settle(QStringLiteral("店A"));
    EXPECT_TRUE(reply.startsWith(Done)) << reply.toStdString();
    for (const char* named : { "【店A】镜架A（盘点表数量10，现在库存8）", "【店A】镜片B（盘点表数量10，现在库存13）", "重新生成盘点表" })
        EXPECT_TRUE(reply.contains(QString::fromUtf8(named))) << named << "\n" << reply.toStdString();
    EXPECT_FALSE(reply.contains(QStringLiteral("镜架C"))) << reply.toStdString();
    EXPECT_EQ(Drafts(), QStringList { QStringLiteral("报损单 1:3x1.0@10.0") });
    ASSERT_NO_FATAL_FAILURE(AuditDrafts());
    EXPECT_EQ(Stock(1, 1), 8);
    EXPECT_EQ(Stock(1, 2), 13);
    EXPECT_EQ(Stock(1, 3), 9);
    ExpectBooks("after the loss");

    // The count stands: the sheet of the two goods made anew.
    MakeSheet(1);
    MakeSheet(2);
    EXPECT_EQ(Settle(QStringLiteral("店A")), NothingMade);
    EXPECT_EQ(Drafts().size(), 1);
    EXPECT_EQ(Stock(1, 1), 8);
    EXPECT_EQ(Stock(1, 2), 13);
}

// A count over two stores: each store's gains and losses in drafts of that
// store, and each store ends at its count.
TEST_F(StocktakeOverWire, EachStoresGainsAndLossesGoIntoDraftsOfThatStore)
{
    MakeSheet();
    Count(1, 1, 12); // 店A: gain 2
    Count(2, 1, 8);  // 店B: gain 3
    Count(1, 2, 9);  // 店A: loss 1
    Count(2, 2, 3);  // 店B: loss 2
    Count(2, 3, 5);  // equal
    EXPECT_EQ(Settle(), Done);
    EXPECT_EQ(Drafts(), QStringList({ QStringLiteral("报溢单 1:1x2.0@10.0"), QStringLiteral("报溢单 2:1x3.0@10.0"),
                                      QStringLiteral("报损单 1:2x1.0@10.0"), QStringLiteral("报损单 2:2x2.0@10.0") }));
    ASSERT_NO_FATAL_FAILURE(AuditDrafts());
    const struct {
        int store, goods;
        double count;
    } ends[] = { { 1, 1, 12 }, { 2, 1, 8 }, { 1, 2, 9 }, { 2, 2, 3 }, { 2, 3, 5 }, { 1, 3, 10 } };
    for (const auto& e : ends)
        EXPECT_EQ(Stock(e.store, e.goods), e.count) << e.store << "/" << e.goods;
    ExpectBooks("two stores");
}

// "自动盘盈盘亏" pressed again, before and after the drafts are audited,
// turns nothing twice; a count raised after it turns only the difference.
TEST_F(StocktakeOverWire, RowsTurnedIntoDraftsAreNotTurnedAgain)
{
    MakeSheet();
    Count(1, 1, 18); // gain 8
    Count(1, 2, 4);  // loss 6
    EXPECT_EQ(Settle(), Done);
    EXPECT_EQ(Settle(), NothingMade) << "again before the audit";
    EXPECT_EQ(Drafts(), QStringList({ QStringLiteral("报溢单 1:1x8.0@10.0"), QStringLiteral("报损单 1:2x6.0@10.0") }));
    ASSERT_NO_FATAL_FAILURE(AuditDrafts());
    EXPECT_EQ(Settle(), NothingMade) << "again after the audit";
    EXPECT_EQ(Drafts().size(), 2);
    EXPECT_EQ(Stock(1, 1), 18);
    EXPECT_EQ(Stock(1, 2), 4);

    // One more found and scanned: that one is booked.
    Exec(Db, QStringLiteral("update storegoods set reallynumber=reallynumber+1,ifcheck='√' where storeid=1 and goodsid=1"));
    EXPECT_EQ(Settle(), Done);
    EXPECT_EQ(Drafts().value(2), QStringLiteral("报溢单 1:1x1.0@10.0"));
    ASSERT_NO_FATAL_FAILURE(AuditDrafts());
    EXPECT_EQ(Stock(1, 1), 19);
    // The sheet made anew holds the book, which holds the count.
    MakeSheet();
    EXPECT_EQ(Settle(), NothingMade);
    EXPECT_EQ(Drafts().size(), 3);
    ExpectBooks("settled three times");
}

// A draft that is deleted, or a document of it that is reversed, books no
// difference: the sheet gets it back, and pressing again drafts it anew.
TEST_F(StocktakeOverWire, ADeletedOrReversedDraftPutsItsDifferenceBackOnTheSheet)
{
    MakeSheet();
    Count(1, 1, 12); // gain 2
    Count(1, 2, 7);  // loss 3
    EXPECT_EQ(Settle(QStringLiteral("店A")), Done);
    const auto ids = [] {
        return One(Db, QStringLiteral("select group_concat(id) from (select id from maincheck where djtype in ('报溢单','报损单') "
                                      "and ifcheck='false' order by id)")).toString().split(QLatin1Char(','));
    };
    const QStringList first = ids();
    ASSERT_EQ(first.size(), 2);
    // The gain deleted: its 2 are back on the sheet, and drafted again.
    EXPECT_EQ(m_client->call(QStringLiteral("writecheckinfo"), { QStringLiteral("报溢单录入"), QStringLiteral("删除"), first.at(0), QString(), QString(),
                                                              QStringLiteral("false"), QStringLiteral("false") }),
        QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select pdnumber from storegoods where storeid=1 and goodsid=1")).toDouble(), 10);
    EXPECT_EQ(Settle(QStringLiteral("店A")), Done);
    ASSERT_NO_FATAL_FAILURE(AuditDrafts());
    EXPECT_EQ(Stock(1, 1), 12);
    EXPECT_EQ(Stock(1, 2), 7);
    // The loss reversed: its 3 are back on the sheet, and the book with them.
    EXPECT_EQ(m_client->call(QStringLiteral("shcheck"), { QStringLiteral("报损单"), first.at(1), QStringLiteral("反冲"), QString() }),
        QStringLiteral("true"));
    EXPECT_EQ(Stock(1, 2), 10);
    EXPECT_EQ(One(Db, QStringLiteral("select pdnumber from storegoods where storeid=1 and goodsid=2")).toDouble(), 10);
    EXPECT_EQ(Settle(QStringLiteral("店A")), Done);
    ASSERT_NO_FATAL_FAILURE(AuditDrafts());
    EXPECT_EQ(Stock(1, 2), 7);
    ExpectBooks("after a deleted and a reversed draft");
}
