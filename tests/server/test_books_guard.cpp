// A clerk's own statements cannot rewrite the books: audited documents and
// their lines, the journal, stock, subjects', customers' and cards' balances
// stay as posting left them, and nothing off the declared list of client
// writes is written by anyone's statement; every statement the windows send
// for corrections, drafts, limits, marks and settings still runs; users'
// scopes are written only by a user who may manage users.
#include "bookinvariants.h"
#include "documentwirefixture.h"

#include "queries/booksguard.h"
#include "queries/clientsql.h"

#include <QSqlRecord>

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::G;

class BooksGuardWire : public DocumentWireFixture {
protected:
    // Past the opening stage: 10 units of one goods item worth 50 in store
    // 1, the counterparts, a card holding 80, and three clerks: 店员 (id 5)
    // with no right, 管理员 (id 6) who may manage users, 营业员 (id 7) with
    // a sale's rights and those of the lists whose rows his windows delete.
    void beforeStart() override
    {
        ASSERT_NO_FATAL_FAILURE(SeedCareProduct(Db, 10, 50));
        Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney, qcmoney) values (1, 'C1', 1, 80, 80)"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods','card')"));
        Exec(Db, QStringLiteral("insert into userinfo (id, number, name) values (5, '05', '店员'), (6, '06', '管理员'), (7, '07', '营业员')"));
        Exec(Db, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 900, 6, id, 'true' from rightinfo "
                                "where name='用户管理权限'"));
        Exec(Db, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select 1000 + id, 7, id, 'true' from rightinfo "
                                "where name in ('销售单录入权限','销售单审核权限','零售客户录入权限','迟到早退查询权限','期初借进商品录入权限',"
                                "'工资管理权限','消息删除权限','物价管理权限','库存盘点权限','库存上下限设置权限')"));
    }

    static QString Answer(const std::function<qint64()>& send)
    {
        try {
            return QString::number(send());
        } catch (const ServerError& e) {
            return e.text();
        }
    }

    // Every figure posting moves, and every document and line as stored.
    static QStringList Books()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out = books::TableRows(d, { "maincheck", "detailcheck", "storegoods", "subject", "customer", "card", "cardinout", "subchange",
                                        "monthtable", "goodsinout", "systemset", "userinfo", "userright", "checkorigin", "chaindropped",
                                        "chainclosed", "customerorigin" });
        });
        return out;
    }
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) { faults = books::SubjectFaults(d) + books::BalanceFaults(d) + books::CardFaults(d); });
        return faults;
    }

    // A wholesale sale of 2 units on credit to customer 2, audited; a draft
    // retail sale; an order. Their ids.
    struct Documents {
        QString sale, draft, order;
    };
    Documents MakeDocuments(WireClient& boss)
    {
        Documents d;
        d.sale = Save(boss, QStringLiteral("批发单"),
            { { QStringLiteral("chstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("2") },
                { QStringLiteral("cjmoney"), QStringLiteral("30") }, { QStringLiteral("sfmoney"), QStringLiteral("0") } },
            { G("1", 2, 30) });
        EXPECT_EQ(boss.call(QStringLiteral("shcheck"), { QStringLiteral("批发单"), d.sale, QStringLiteral("审核"), QString() }),
                  QStringLiteral("true"));
        d.draft = Save(boss, QStringLiteral("零售单"),
            { { QStringLiteral("chstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("1") },
                { QStringLiteral("cjmoney"), QStringLiteral("5") }, { QStringLiteral("sfmoney"), QStringLiteral("5") } },
            { G("1", 1, 5) });
        d.order = Save(boss, QStringLiteral("销售订单"), { { QStringLiteral("customerid"), QStringLiteral("2") } }, { G("1", 1, 15) });
        EXPECT_GT(d.sale.toLongLong(), 0);
        EXPECT_GT(d.draft.toLongLong(), 0);
        EXPECT_GT(d.order.toLongLong(), 0);
        return d;
    }
};

TEST_F(BooksGuardWire, AClerksStatementsCannotRewriteTheBooks)
{
    auto boss = LoggedIn();
    const Documents d = MakeDocuments(*boss);
    ASSERT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
    ASSERT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 30);
    // The order executed: it posts nothing, but it is not made a sale.
    Exec(Db, QStringLiteral("update maincheck set ifcheck='true' where id=?"), { d.order });
    auto clerk = LoggedIn(QStringLiteral("店员"));
    const QString next = QString::number(One(Db, QStringLiteral("select max(id)+1 from maincheck")).toLongLong());
    const QString before = Books().join('\n');
    const QString statements[] = {
        // the audited sale: its figures, its state, the sale itself
        QStringLiteral("update maincheck set cjmoney=0 where id=%1").arg(d.sale),
        QStringLiteral("update maincheck set rq='2024-01-02' where id=%1").arg(d.sale),
        QStringLiteral("update maincheck set customerid=1, chstoreid=2 where id=%1").arg(d.sale),
        QStringLiteral("update maincheck set ifrollback='true' where id=%1").arg(d.sale),
        QStringLiteral("update maincheck set ifcheck='false' where id=%1").arg(d.sale),
        QStringLiteral("update maincheck set djtype='销售订单' where id=%1").arg(d.sale),
        QStringLiteral("update maincheck set id=9000 where id=%1").arg(d.sale),
        QStringLiteral("delete from maincheck where id=%1").arg(d.sale),
        QStringLiteral("insert or replace into maincheck (id, djtype, ifcheck) values (%1, '批发单', 'false')").arg(d.sale),
        // a draft made audited, an executed order made a sale, an audited document made up
        QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(d.draft),
        QStringLiteral("update maincheck set djtype='零售单' where id=%1").arg(d.order),
        QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback) values (9001, '零售单', '2024-03-01', 'true', 'false')"),
        // its lines
        QStringLiteral("update detailcheck set number=1, je=1 where checkid=%1").arg(d.sale),
        QStringLiteral("update detailcheck set goodsid=2 where checkid=%1").arg(d.sale),
        QStringLiteral("delete from detailcheck where checkid=%1").arg(d.sale),
        QStringLiteral("insert into detailcheck (checkid, goodsid, number, je) values (%1, 1, 5, 75)").arg(d.sale),
        QStringLiteral("update detailcheck set checkid=%1 where checkid=%2").arg(d.sale, d.draft),
        // the journal and the months
        QStringLiteral("delete from subchange where checkid=%1").arg(d.sale),
        QStringLiteral("update subchange set zjmoney=0"),
        QStringLiteral("insert into subchange (checkid, subjectid, zjmoney, jsmoney) values (%1, 104, 5, 0)").arg(d.sale),
        QStringLiteral("update monthtable set qsdate='2023-01-01'"),
        // stock
        QStringLiteral("update storegoods set kcnumber=0"),
        QStringLiteral("update storegoods set kcmoney=kcmoney+1 where id=1"),
        QStringLiteral("update storegoods set storeid=2"),
        QStringLiteral("delete from storegoods"),
        QStringLiteral("insert into storegoods (storeid, goodsid, kcnumber, kcmoney) values (2, 1, 5, 25)"),
        // subjects, customers, cards
        QStringLiteral("update subject set ljmoney=0"),
        QStringLiteral("update subject set class='/负债类' where id=103"),
        QStringLiteral("delete from subject where ljmoney<>0"),
        QStringLiteral("insert into subject (id, name, class, ljmoney) values (900, '白来', '/资产类', 100)"),
        QStringLiteral("update customer set ysmoney=0 where id=2"),
        QStringLiteral("delete from customer where id=2"),
        QStringLiteral("insert into customer (id, name, class, yfmoney) values (900, '白欠', '/供货商', 100)"),
        QStringLiteral("update card set ljmoney=999"),
        QStringLiteral("delete from card where id=1"),
        QStringLiteral("insert or replace into card (id, number, customerid) values (1, 'C1', 1)"),
        // card money from nothing: journal rows under a draft, the card's owner and password
        QStringLiteral("insert into cardinout (cardid, rq, zjmoney, jsmoney, checkid) values (1, '2024-03-01', 0, 5000, %1)").arg(d.draft),
        QStringLiteral("insert into cardinout (cardid, rq, zjmoney, jsmoney, checkid) values (1, '2024-03-01', 0, 2000, 987654)"),
        QStringLiteral("update cardinout set jsmoney=0"),
        QStringLiteral("delete from cardinout"),
        QStringLiteral("update card set customerid=3 where id=1"),
        QStringLiteral("update card set mima='x' where id=1"),
        // a hidden line under the next document's id, and under an order's line delivered
        QStringLiteral("insert into detailcheck (checkid, goodsid, number, price, zk, je) values (%1, 1, 700, 41, 1, 28700)").arg(next),
        QStringLiteral("update detailcheck set sfnumberhj=9 where checkid=%1").arg(d.order),
        QStringLiteral("update maincheck set ddid=%1 where id=%2").arg(d.order, d.sale),
        // the chain's memory
        QStringLiteral("delete from checkorigin where storeid>=0"),
        QStringLiteral("insert into chaindropped (storeid, sourceid) values (2, 5)"),
        QStringLiteral("insert into chainclosed (checkid, storeid, sourceid) values (%1, 2, 5)").arg(d.sale),
        QStringLiteral("delete from customerorigin"),
        // settings posting reads
        QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'"),
        QStringLiteral("insert into systemset (mkey, name, f_value) values ('其它配置', '允许负库存', 'true')"),
        QStringLiteral("delete from systemset where name='是否为期初建帐阶段'"),
        // points, amounts spent and loans, which posting moves
        QStringLiteral("update customer set jf=999 where id=1"),
        QStringLiteral("update customer set qcjf=5, xfmoney=5, gmcs=5 where id=1"),
        QStringLiteral("update goodsinout set jjmoney=500"),
        QStringLiteral("insert into goodsinout (customerid, goodsid, jjnumber, jjmoney) values (1, 1, 5, 500)"),
        // users and their rights
        QStringLiteral("update userinfo set f_password='taken' where id=1"),
        QStringLiteral("insert into userinfo (id, number, name) values (50, '50', '新人')"),
        QStringLiteral("delete from userinfo where id=6"),
        QStringLiteral("insert into userright (userid, rightid, ifhave) select 5, id, 'true' from rightinfo"),
        QStringLiteral("update userright set ifhave='true'"),
        // a base record's delete goes through its writer's checks
        QStringLiteral("delete from customer where id=3"),
        QStringLiteral("delete from subject where id=103"),
        QStringLiteral("delete from goods where id=1"),
    };
    const QString refused = QStringLiteral("不允许用语句");
    // The clerk and 超级用户 alike: the owner's statements (his maintenance
    // tool's among them) are held to the books as everyone's.
    for (WireClient* who : { clerk.get(), boss.get() }) {
        SCOPED_TRACE(who == boss.get() ? "超级用户" : "店员");
        for (const QString& sql : statements)
            EXPECT_TRUE(Answer([&] { return who->exec(1, sql); }).startsWith(refused)) << sql.toStdString();
        // The same through apply, as a window saves rows.
        Wire::ApplyRow row;
        row.kind = Wire::ApplyRow::Update;
        row.key = d.sale.toLongLong();
        row.values = { { QStringLiteral("cjmoney"), 0 } };
        EXPECT_TRUE(Answer([&] { return who->apply(1, QStringLiteral("maincheck"), QStringLiteral("id"), { row }); }).startsWith(refused));
        row.kind = Wire::ApplyRow::Delete;
        EXPECT_TRUE(Answer([&] { return who->apply(1, QStringLiteral("maincheck"), QStringLiteral("id"), { row }); }).startsWith(refused));
        row.kind = Wire::ApplyRow::Insert;
        row.key = QVariant();
        row.values = { { QStringLiteral("cardid"), 1 }, { QStringLiteral("jsmoney"), 5000 }, { QStringLiteral("checkid"), d.draft.toLongLong() } };
        EXPECT_TRUE(Answer([&] { return who->apply(1, QStringLiteral("cardinout"), QStringLiteral("id"), { row }); }).startsWith(refused));
        EXPECT_EQ(Books().join('\n'), before);
        EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
    }

    // The server's own writers go on: the sale is reversed by posting.
    EXPECT_EQ(boss->call(QStringLiteral("shcheck"), { QStringLiteral("批发单"), d.sale, QStringLiteral("反冲"), QString() }),
              QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 0);
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
}

// Each statement a window sends, as it sends it: the corrections of a
// posted document, marks, limits, the stocktake, drafts and settings.
TEST_F(BooksGuardWire, EveryStatementTheWindowsSendStillRuns)
{
    auto boss = LoggedIn();
    const Documents d = MakeDocuments(*boss);
    Exec(Db, QStringLiteral("insert into timebook (id, rq) values (1, '2024-01-05')"));
    Exec(Db, QStringLiteral("insert into goodsinout (id, customerid, goodsid) values (1, 1, 1)"));
    Exec(Db, QStringLiteral("insert into systemparam (id, mkey, pname) values (901, '颜色', '红'), (902, '颜色', '蓝')"));
    Exec(Db, QStringLiteral("insert into pay (id) values (1)"));
    Exec(Db, QStringLiteral("insert into news (id) values (1)"));
    auto clerk = LoggedIn(QStringLiteral("营业员"));
    const struct {
        QString sql;
        qint64 affected;
    } statements[] = {
        // 修改经手人, 修改单据编号, 修改眼镜状态 and the processing states
        { QStringLiteral("update maincheck set agentid=1 where id=%1").arg(d.sale), 1 },
        { QStringLiteral("update maincheck set number='PF-9',zy='改摘要',description='改备注' where id=%1").arg(d.sale), 1 },
        { QStringLiteral("update maincheck set yjstate='等待取镜' where id=%1").arg(d.sale), 1 },
        // due dates and the settled mark of an open document
        { QStringLiteral("update maincheck set ysrq='2024-04-30' where maincheck.id=%1").arg(d.sale), 1 },
        { QStringLiteral("update maincheck set skje=cjmoney where id=%1").arg(d.sale), 1 },
        // an order marked executed
        { QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(d.order), 1 },
        // limits and terms of customers, their class; goods limits, prices, numbers, pick counts
        { QStringLiteral("update customer set ysuplimit=100,yfuplimit=50 where customer.id=2"), 1 },
        { QStringLiteral("update customer set ystime='2024-05-01',yftime='2024-06-01' where customer.id=2"), 1 },
        { QStringLiteral("update customer  set class='/零售客户' where id=2"), 1 },
        { QStringLiteral("update goods set uplimit=20,downlimit=2 where id=1"), 1 },
        { QStringLiteral("update goods set lsprice=8,jhprice=4 where id=1"), 1 },
        { QStringLiteral("update goods set number='G1' where id=1"), 1 },
        { QStringLiteral("update goods set xzcs=xzcs+1 where id=1"), 1 },
        { QStringLiteral("update goods set lszk=0.9,lszk1=0.8,price2=7,dbprice=5,jylsprice=9 where id=1"), 1 },
        { QStringLiteral("update goods  set pm='护理',zsl='',mcqk='',name='护理液',spelling='HLY',unit='瓶',class='/护理产品' where id=1"), 1 },
        // stock limits and the stocktake
        { QStringLiteral("update storegoods set uplimit=9,downlimit=1 where id=1"), 1 },
        { QStringLiteral("update storegoods set pdnumber=kcnumber,pdmoney=kcmoney"), 1 },
        { QStringLiteral("update storegoods set reallynumber=reallynumber+1,ifcheck='√' where id=1"), 1 },
        { QStringLiteral("update storegoods set reallynumber=7,ifcheck='√' where id=1"), 1 },
        { QStringLiteral("update storegoods set reallynumber=0,pdnumber=0,pdmoney=0,ifcheck=' '"), 1 },
        // a draft, its lines and its deletion
        { QStringLiteral("update maincheck set cjmoney=6, rq='2024-03-02' where id=%1").arg(d.draft), 1 },
        { QStringLiteral("update detailcheck set number=2, je=10 where checkid=%1").arg(d.draft), 1 },
        { QStringLiteral("delete from detailcheck where checkid=%1").arg(d.draft), 1 },
        { QStringLiteral("delete from maincheck where id=%1").arg(d.draft), 1 },
        // lists: attendance, borrowing rows, dictionary rows, salary rows, messages
        { QStringLiteral("delete from timebook where rq>='2024-01-01' and rq<='2024-01-31'"), 1 },
        { QStringLiteral("delete from goodsinout where id=1"), 1 },
        { QStringLiteral("update systemparam set id=-1 where id=901"), 1 },
        { QStringLiteral("update systemparam set id=901 where id=902"), 1 },
        { QStringLiteral("update systemparam set id=902 where id=-1"), 1 },
        { QStringLiteral("delete from systemparam where id=901"), 1 },
        { QStringLiteral("delete from pay where id=1"), 1 },
        { QStringLiteral("delete from news where id=1"), 1 },
        { QStringLiteral("delete from noteinout where id=-1"), 0 },
    };
    for (const auto& s : statements)
        EXPECT_EQ(Answer([&] { return clerk->exec(1, s.sql); }), QString::number(s.affected)) << s.sql.toStdString();
    EXPECT_EQ(One(Db, QStringLiteral("select number || zy || yjstate || printf('%.2f', skje) from maincheck where id=?"), { d.sale }).toString(),
              QStringLiteral("PF-9改摘要等待取镜30.00"));
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
}

// A draft and its lines are written only by a user who may enter its kind,
// and only while it is a draft; a line goes only under such a draft; a
// draft goes only once its lines and card moves are gone; a loan row only
// when it holds nothing. The clerk without rights, the sale clerk and
// 超级用户 each meet the rule where it reaches them.
TEST_F(BooksGuardWire, RowsAreWrittenOnlyWhereTheirRulesReach)
{
    auto boss = LoggedIn();
    const Documents d = MakeDocuments(*boss);
    const QString purchase = Save(*boss, QStringLiteral("进货单"),
        { { QStringLiteral("jhstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("3") },
            { QStringLiteral("cjmoney"), QStringLiteral("20") }, { QStringLiteral("sfmoney"), QStringLiteral("0") } },
        { G("1", 2, 20) });
    ASSERT_GT(purchase.toLongLong(), 0);
    Exec(Db, QStringLiteral("insert into goodsinout (id, customerid, goodsid, qcjjnumber, qcjjmoney) values (7, 1, 1, 0, 500)"));
    auto none = LoggedIn(QStringLiteral("店员"));
    auto seller = LoggedIn(QStringLiteral("营业员"));
    const QString before = Books().join('\n');
    enum Who { Nobody = 1, Seller = 2, Boss = 4 };
    const struct {
        QString sql;
        int runsFor; // who it runs for; refused for the others
        int tried = Nobody | Seller | Boss;
    } cases[] = {
        // the sale draft: the sale clerk and 超级用户
        { QStringLiteral("update maincheck set cjmoney=cjmoney where id=%1").arg(d.draft), Seller | Boss },
        { QStringLiteral("update detailcheck set je=je where checkid=%1").arg(d.draft), Seller | Boss },
        // 超级用户's purchase draft: only a user who may enter purchases
        { QStringLiteral("update maincheck set cjmoney=cjmoney where id=%1").arg(purchase), Boss },
        { QStringLiteral("update detailcheck set je=je where checkid=%1").arg(purchase), Boss },
        { QStringLiteral("insert into detailcheck (checkid, goodsid, number, je) values (%1, 1, 1, 1)").arg(purchase), 0, Nobody | Seller },
        // lines under the audited sale, under no document, holding what posting moves
        { QStringLiteral("insert into detailcheck (checkid, goodsid, number, je) values (%1, 1, 1, 1)").arg(d.sale), 0 },
        { QStringLiteral("insert into detailcheck (checkid, goodsid, number, je) values (987654, 1, 1, 1)"), 0 },
        { QStringLiteral("insert into detailcheck (checkid, goodsid, number, je, cknumber) values (%1, 1, 1, 1, 5)").arg(d.draft), 0 },
        // a draft made audited, a sale marked executed as an order is
        { QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(d.draft), 0 },
        // a draft deleted while its lines stay
        { QStringLiteral("delete from maincheck where id=%1").arg(d.draft), 0 },
        // a loan row holding an amount
        { QStringLiteral("delete from goodsinout where id=7"), 0 },
        // prices and the stocktake's sheet, for their rights' holders
        { QStringLiteral("update goods set lsprice=lsprice where id=1"), Seller | Boss },
        { QStringLiteral("update storegoods set reallynumber=reallynumber where id=1"), Seller | Boss },
        // a line of the audited sale replaced
        { QStringLiteral("insert or replace into detailcheck (id, checkid, goodsid, number, je) select id, checkid, goodsid, 1, 1 "
                         "from detailcheck where checkid=%1").arg(d.sale), 0 },
    };
    for (const auto& c : cases) {
        for (const auto& [who, bit] : { std::pair { none.get(), int(Nobody) }, std::pair { seller.get(), int(Seller) },
                                        std::pair { boss.get(), int(Boss) } }) {
            if (!(c.tried & bit))
                continue;
            const QString answer = Answer([&] { return who->exec(1, c.sql); });
            if (c.runsFor & bit)
                EXPECT_EQ(answer, QStringLiteral("1")) << bit << " " << c.sql.toStdString();
            else
                EXPECT_TRUE(answer.startsWith(QStringLiteral("不允许用语句")) || answer.startsWith(QStringLiteral("对不起，您没有此项操作的权限")))
                    << bit << " " << c.sql.toStdString() << " → "
                                                                            << answer.toStdString();
        }
    }
    EXPECT_EQ(Books().join('\n'), before);
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
}

TEST_F(BooksGuardWire, OnlyAUserManagerWritesScopes)
{
    auto clerk = LoggedIn(QStringLiteral("店员"));
    const QString refused = ClientSql::ScopesRefusedText();
    EXPECT_EQ(Answer([&] { return clerk->exec(1, QStringLiteral("update userinfo set store='总店',customer='' where name='店员'")); }),
              refused);
    Wire::ApplyRow row;
    row.kind = Wire::ApplyRow::Update;
    row.key = 5;
    row.values = { { QStringLiteral("store"), QStringLiteral("总店") } };
    EXPECT_EQ(Answer([&] { return clerk->apply(1, QStringLiteral("userinfo"), QStringLiteral("id"), { row }); }), refused);
    EXPECT_TRUE(One(Db, QStringLiteral("select ifnull(store,'') from userinfo where id=5")).toString().isEmpty());

    // The user window's save, by a user who may manage users.
    auto manager = LoggedIn(QStringLiteral("管理员"));
    row.values = { { QStringLiteral("store"), QStringLiteral("总店") }, { QStringLiteral("sell"), QString() },
        { QStringLiteral("customer"), QString() }, { QStringLiteral("subject"), QString() } };
    EXPECT_EQ(manager->apply(1, QStringLiteral("userinfo"), QStringLiteral("id"), { row }), 1);
    EXPECT_EQ(manager->exec(1, QStringLiteral("update userinfo set customer='/零售客户' where id=5")), 1);
    EXPECT_EQ(One(Db, QStringLiteral("select store || customer from userinfo where id=5")).toString(), QStringLiteral("总店/零售客户"));
}

} // namespace
