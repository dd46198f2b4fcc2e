// Documents that would move the value of goods with no goods behind it,
// through a real server: a money line on the stock subject or the goods on
// loan, a goods line moving against its kind or an amount on no quantity, a
// card spend above the sale. The writer refuses to store each, posting
// refuses to audit each when it was stored all the same; the books, the stock
// and the cards stay as they were, and the stock subject equals the value of
// the stock after every case.
#include "bookinvariants.h"
#include "cardtext.h"
#include "documentwirefixture.h"

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::Items;

using docwire::G;
using docwire::M;
using docwire::V;

// Subjects of every new account set, and of this shop.
const char* const Cash = "1";
const char* const LentGoods = "3";
const char* const BorrowedGoods = "5";
const char* const StockValue = "6";
const char* const Rent = "103";

class GoodsValueOverWire : public DocumentWireFixture {
protected:
    // Past the opening stage, in a month from 2024-01-01: the store 1 of
    // every new account set and an empty store 2, each with a row of the
    // care product (1) and none of the eye test (2, a service); a retail
    // customer (1), a wholesale customer (2), a supplier (3), an expense
    // (103), a bank account (104) and the stored-value card C001 holding 300.
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(Db);
        Exec(Db, QStringLiteral("insert into store (id, name) values (2, '分店')"));
        Exec(Db, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '护理液', '/护理产品', 4), (2, '验光', '/服务项目', 0)"));
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 0, 0), (2, 2, 1, 0, 0)"));
        SeedCounterparts(Db);
        Exec(Db, QStringLiteral("insert into card (id, number, name, ljmoney, qcmoney, mima) values (1, 'C001', '王丽', 300, 0, '123')"));
        Exec(Db, QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('goods','storegoods','store')"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('monthtable','card')"));
    }

    static QString Post(WireClient& client, const QString& type, qint64 id, const QString& action = QStringLiteral("审核"))
    {
        return client.call(QStringLiteral("shcheck"), { type, QString::number(id), action, QStringLiteral("yes") });
    }
    // Everything posting or a card spend moves.
    static QStringList Books()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out += books::Rows(d, QStringLiteral("select 'stock ' || id || ' ' || kcnumber || ' ' || kcmoney from storegoods order by id"));
            out += books::Rows(d, QStringLiteral("select 'subject ' || id || ' ' || ljmoney || ' ' || bymoney from subject order by id"));
            out += books::Rows(d, QStringLiteral("select 'customer ' || id || ' ' || ifnull(ysmoney,0) || ' ' || ifnull(yfmoney,0) || ' ' || "
                                                 "ifnull(xfmoney,0) from customer order by id"));
            out += books::Rows(d, QStringLiteral("select 'loan ' || count(*) || ' ' || total(jcmoney) || ' ' || total(jjmoney) from goodsinout"));
            out += books::Rows(d, QStringLiteral("select 'card ' || id || ' ' || ljmoney from card order by id"));
            out += books::Rows(d, QStringLiteral("select 'journal ' || count(*) from subchange"));
            out += books::Rows(d, QStringLiteral("select 'audited ' || count(*) from maincheck where ifcheck='true'"));
        });
        return out;
    }
    // The books agree with themselves, and the stock subject holds the
    // value of the stock.
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) {
            faults = books::SubjectFaults(d) + books::BalanceFaults(d);
            faults += books::StockSubjectFaults(d);
        });
        return faults;
    }
    // The stock the shop starts with: 10 care products worth 50 in store 1,
    // bought in cash.
    static void BuyStock(WireClient& client)
    {
        const QString bought = Save(client, QStringLiteral("进货单"),
            { { QStringLiteral("jhstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("3") },
                { QStringLiteral("cjmoney"), QStringLiteral("50") }, { QStringLiteral("sfmoney"), QStringLiteral("50") },
                { QStringLiteral("subjectid"), QString::fromLatin1(Cash) } },
            { G("1", 10, 50) });
        ASSERT_EQ(Post(client, QStringLiteral("进货单"), bought.toLongLong()), QStringLiteral("true"));
        ASSERT_EQ(Faults(), QStringList());
    }
};

} // namespace

TEST_F(GoodsValueOverWire, DocumentsThatMoveGoodsValueWithNoGoodsAreRefusedAndNothingMoves)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));

    const QString stockSubjectText = QStringLiteral("此单据记入库存商品的金额与库存金额的变动不符，不能审核。");
    auto onSubject = [](int line, const char* name) {
        return QStringLiteral("第%1行的科目【%2】只能由商品的进出记帐，请重新选择科目。").arg(line).arg(QString::fromUtf8(name));
    };
    auto negative = [](int line) { return QStringLiteral("第%1行【护理液】的数量不允许为负数。").arg(line); };
    const Items s1 { { "chstoreid", "1" } };
    const struct {
        const char* what;
        QString type;
        Items header;
        QList<Items> lines;
        QString writer;  // the writer's refusal
        QString posting; // the audit's refusal of the document stored all the same
        double cardSpend = 0; // spent from C001 in the window before the save
    } cases[] = {
        { "cash expense on the stock subject", QStringLiteral("现金费用单"), {}, { M(StockValue, 100) }, onSubject(1, "库存商品"),
            stockSubjectText },
        { "receipt into the stock subject", QStringLiteral("收款单"), { { "customerid", "2" } }, { M(StockValue, 100) },
            onSubject(1, "库存商品"), stockSubjectText },
        { "general expense on the stock subject", QStringLiteral("一般费用单"), { { "customerid", "3" }, { "sfmoney", "0" } },
            { M(StockValue, 100) }, onSubject(1, "库存商品"), stockSubjectText },
        { "voucher on the stock subject", QStringLiteral("会计凭证"), {}, { V(StockValue, 100, 0), V(Cash, 0, 100) },
            onSubject(1, "库存商品"), stockSubjectText },
        { "other income booked on the goods lent out", QStringLiteral("其它收入单"), { { "customerid", "2" }, { "sfmoney", "0" } },
            { M(Rent, 10), M(LentGoods, 100) }, onSubject(2, "借出商品"), onSubject(2, "借出商品") },
        { "cash expense on the goods borrowed in", QStringLiteral("现金费用单"), {}, { M(BorrowedGoods, 100) }, onSubject(1, "借进商品"),
            onSubject(1, "借进商品") },
        { "retail sale paid into the stock subject", QStringLiteral("零售单"),
            s1 + Items { { "cjmoney", "10" }, { "sfmoney", "10" }, { "subjectid", StockValue } }, { G("1", 1, 10) },
            QStringLiteral("科目【库存商品】只能由商品的进出记帐，请重新选择科目。"), stockSubjectText },
        { "same-price transfer of −3 into an empty store", QStringLiteral("同价调拨单"), s1 + Items { { "jhstoreid", "2" } },
            { G("1", -3, 0) }, negative(1), negative(1) },
        { "overflow of −3 into an empty store", QStringLiteral("报溢单"), { { "jhstoreid", "2" } }, { G("1", -3, 0) }, negative(1),
            negative(1) },
        { "loss of −3", QStringLiteral("报损单"), s1, { G("1", 1, 0), G("1", -3, 0) }, negative(2), negative(2) },
        { "sales return of what the clerk typed as −2", QStringLiteral("销售退货单"),
            { { "jhstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "20" }, { "sfmoney", "0" } }, { G("1", 2, 20) }, negative(1),
            negative(1) },
        { "purchase of 0 units for 100", QStringLiteral("进货单"),
            { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "100" }, { "sfmoney", "0" } }, { G("1", 0, 100) },
            QStringLiteral("第1行【护理液】的数量为零却有金额，请录入数量。"), QStringLiteral("第1行【护理液】的数量为零却有金额，请录入数量。") },
        { "retail sale of 30 paid 100 from a card", QStringLiteral("零售单"),
            s1 + Items { { "cjmoney", "-70" }, { "sfmoney", "0" }, { "customerid", "1" } }, { G("1", 1, 30) },
            QStringLiteral("此单储值卡抵扣的金额【100】大于抵扣前的成交金额【30】。"),
            QStringLiteral("此单储值卡抵扣的金额【100】大于抵扣前的成交金额【30】。"), 100 },
        // A deal of 0 or more does not stretch what the card may pay: 70
        // of the customer's money would be booked nowhere.
        { "retail sale of 30 stored with a deal of 0, paid 100 from a card", QStringLiteral("零售单"),
            s1 + Items { { "cjmoney", "0" }, { "sfmoney", "0" }, { "customerid", "1" } }, { G("1", 1, 30) },
            QStringLiteral("此单储值卡抵扣的金额【100】大于此单商品的金额合计【30】。"),
            QStringLiteral("此单储值卡抵扣的金额【100】大于此单商品的金额合计【30】。"), 100 },
        { "retail sale of 30 stored with a deal of 70, paid 100 from a card", QStringLiteral("零售单"),
            s1 + Items { { "cjmoney", "70" }, { "sfmoney", "70" }, { "subjectid", Cash }, { "customerid", "1" } }, { G("1", 1, 30) },
            QStringLiteral("此单储值卡抵扣的金额【100】大于此单商品的金额合计【30】。"),
            QStringLiteral("此单储值卡抵扣的金额【100】大于此单商品的金额合计【30】。"), 100 },
    };
    qint64 mark = -1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = Books();
        const qint64 documents = One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong();
        Items header = c.header;
        if (c.cardSpend != 0) {
            // The window spends from the card under its mark, then saves.
            --mark;
            ASSERT_EQ(client->call(QStringLiteral("cardinout"),
                          { CardText::Join(QStringLiteral("消费"), QStringLiteral("C001"), QString::number(c.cardSpend), QStringLiteral("储值卡消费。"), mark) }),
                QStringLiteral("true"));
            header << Items::value_type { CardText::HeaderMarkItem, QString::number(mark) };
        }
        EXPECT_EQ(Save(*client, c.type, header, c.lines), c.writer);
        EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong(), documents) << "nothing stored";
        if (c.cardSpend != 0) {
            // The spend stays the window's, which gives it back when the
            // clerk leaves the sale unsaved.
            EXPECT_EQ(One(Db, QStringLiteral("select count(*) from cardinout where checkid=?"), { mark }).toLongLong(), 1);
            ASSERT_EQ(client->call(QStringLiteral("cardinout"),
                          { CardText::Join(QStringLiteral("充值"), QStringLiteral("C001"), QString::number(c.cardSpend), QStringLiteral("退回。"), mark) }),
                QStringLiteral("true"));
        }

        const qint64 id = Store(c.type, c.header, c.lines);
        if (c.cardSpend != 0)
            Exec(Db, QStringLiteral("insert into cardinout (id, cardid, rq, jsmoney, zjmoney, description, checkid) "
                                    "values ((select max(id) + 1 from cardinout), 1, '2024-03-01', ?, 0, '储值卡消费。', ?)"),
                { c.cardSpend, id });
        EXPECT_EQ(Post(*client, c.type, id), c.posting);
        EXPECT_EQ(One(Db, QStringLiteral("select ifcheck from maincheck where id=?"), { id }).toString(), QStringLiteral("false"));
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(Faults(), QStringList());
    }
}

// A draft modified with a further spend: the spends of the document are held
// to what its lines come to at the save, at the modify and at the audit,
// whatever deal the text stores; the spend refused stays the window's.
TEST_F(GoodsValueOverWire, ADraftsCardSpendsNeverExceedWhatItsLinesComeTo)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));
    const Items header { { QStringLiteral("chstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("1") },
        { QStringLiteral("cjmoney"), QStringLiteral("0") }, { QStringLiteral("sfmoney"), QStringLiteral("0") } };
    const auto card = [&](const char* op, double amount, qint64 mark) {
        return client->call(QStringLiteral("cardinout"),
            { CardText::Join(QString::fromUtf8(op), QStringLiteral("C001"), QString::number(amount), QStringLiteral("储值卡消费。"), mark) });
    };
    const auto marked = [&](qint64 mark) { return Header(QStringLiteral("零售单"), header + Items { { CardText::HeaderMarkItem, QString::number(mark) } }); };
    ASSERT_EQ(card("消费", 30, -2001), QStringLiteral("true"));
    const QString id = client->call(QStringLiteral("writecheckinfo"),
        { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), Text(marked(-2001)), Text(G("1", 1, 30)), QStringLiteral("true"),
          QStringLiteral("false") });
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();

    ASSERT_EQ(card("消费", 70, -2002), QStringLiteral("true"));
    EXPECT_EQ(client->call(QStringLiteral("writecheckinfo"),
                  { QStringLiteral("零售单录入"), QStringLiteral("修改"), id, Text(marked(-2002)), Text(G("1", 1, 30)), QStringLiteral("true"),
                    QStringLiteral("false") }),
        QStringLiteral("此单储值卡抵扣的金额【100】大于此单商品的金额合计【30】。"));
    EXPECT_EQ(One(Db, QStringLiteral("select total(jsmoney) from cardinout where checkid=?"), { id }).toDouble(), 30);
    EXPECT_EQ(One(Db, QStringLiteral("select count(*) from cardinout where checkid=-2002")).toInt(), 1) << "the window's, to give back";
    ASSERT_EQ(card("充值", 70, -2002), QStringLiteral("true"));

    // The draft as it was stored pays its lines in full from the card.
    EXPECT_EQ(Post(*client, QStringLiteral("零售单"), id.toLongLong()), QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select ljmoney from card where id=1")).toDouble(), 270);
    EXPECT_EQ(Faults(), QStringList());
}

// What the rules leave alone: a spend of the whole sale, a service sold with
// no quantity, the cost adjustment's line of no quantity that sets a value
// and its line that values a row in negative stock whole; each audited, and
// the stock subject still holds the stock's value.
TEST_F(GoodsValueOverWire, WhatTheKindsGiveAMeaningIsTaken)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));
    ASSERT_EQ(client->call(QStringLiteral("cardinout"),
                  { CardText::Join(QStringLiteral("消费"), QStringLiteral("C001"), QStringLiteral("30"), QStringLiteral("储值卡消费。"), -7) }),
        QStringLiteral("true"));
    const QString sale = Save(*client, QStringLiteral("零售单"),
        { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "20" }, { "sfmoney", "20" }, { "subjectid", Cash },
            { CardText::HeaderMarkItem, QStringLiteral("-7") } },
        { G("1", 1, 30), G("2", 0, 20) });
    ASSERT_GT(sale.toLongLong(), 0) << sale.toStdString();
    EXPECT_EQ(Post(*client, QStringLiteral("零售单"), sale.toLongLong()), QStringLiteral("true"));

    const QString adjusted = Save(*client, QStringLiteral("商品调价单"), { { "jhstoreid", "2" } }, { G("1", 0, 20) });
    ASSERT_GT(adjusted.toLongLong(), 0) << adjusted.toStdString();
    EXPECT_EQ(Post(*client, QStringLiteral("商品调价单"), adjusted.toLongLong()), QStringLiteral("true"));
    EXPECT_EQ(Faults(), QStringList());

    // Store 1 sells 12 of its 9 with negative stock allowed; the 3 it lacks,
    // gone at 5 each, are valued anew at 4, all of them.
    Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'"));
    const QString oversold = Save(*client, QStringLiteral("零售单"),
        { { "chstoreid", "1" }, { "cjmoney", "120" }, { "sfmoney", "120" }, { "subjectid", Cash } }, { G("1", 12, 120) });
    ASSERT_EQ(Post(*client, QStringLiteral("零售单"), oversold.toLongLong()), QStringLiteral("true"));
    ASSERT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), -3);
    const QString revalued = Save(*client, QStringLiteral("商品调价单"), { { "jhstoreid", "1" } }, { G("1", -3, -12) });
    ASSERT_GT(revalued.toLongLong(), 0) << revalued.toStdString();
    EXPECT_EQ(Post(*client, QStringLiteral("商品调价单"), revalued.toLongLong()), QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select kcmoney from storegoods where id=1")).toDouble(), -12);
    EXPECT_EQ(Faults(), QStringList());
}

// A transfer or a loss audited before lines were held to their kind, with a
// line of −3: the store it gave 3 to has sold 2 of them since. Reversed, the
// 3 would leave a store holding 1: that store loses stock, and the
// negative-stock rule holds it as it holds any goods taken out.
TEST_F(GoodsValueOverWire, AReversalTakingBackANegativeLineMeetsTheNegativeStockRule)
{
    auto client = LoggedIn();
    const struct {
        const char* what;
        QString type;
        Items header;
        Items line;
    } cases[] = {
        { "same-price transfer from store 1 into store 2", QStringLiteral("同价调拨单"), { { "chstoreid", "1" }, { "jhstoreid", "2" } },
            { { "cknumber", "-3" }, { "ckmoney", "-15" }, { "rknumber", "-3" }, { "rkmoney", "-15" } } },
        { "loss in store 1", QStringLiteral("报损单"), { { "chstoreid", "1" } }, { { "cknumber", "-3" }, { "ckmoney", "-15" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(Db, QStringLiteral("update storegoods set kcnumber=case id when 1 then 1 else 3 end, kcmoney=case id when 1 then 5 else 15 end"));
        const qint64 id = Store(c.type, c.header, { G("1", -3, 0) + c.line });
        Exec(Db, QStringLiteral("update maincheck set ifcheck='true' where id=?"), { id });
        const QStringList before = Books();
        EXPECT_EQ(Post(*client, c.type, id, QStringLiteral("反冲")), QStringLiteral("此操作后【护理液】将会出现负库存，请先审核别的单据。"));
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(One(Db, QStringLiteral("select ifrollback from maincheck where id=?"), { id }).toString(), QStringLiteral("false"));
    }
}

// Every kind whose lines name subjects: a line on the stock subject is
// refused by the writer with the line named, and by the audit of the same
// document stored all the same (the kinds whose lines take income or
// liability subjects book it out of balance, and say so first); nothing
// moves.
TEST_F(GoodsValueOverWire, EveryKindWhoseLinesNameSubjectsKeepsTheStockSubjectToTheStock)
{
    auto client = LoggedIn();
    ASSERT_NO_FATAL_FAILURE(BuyStock(*client));
    const QString stock = QStringLiteral("此单据记入库存商品的金额与库存金额的变动不符，不能审核。");
    const QString balance = QStringLiteral("此单据记帐的借方合计与贷方合计不等，不能审核。");
    const QList<QPair<QString, QString>> kinds { { QStringLiteral("现金费用单"), stock }, { QStringLiteral("一般费用单"), stock },
        { QStringLiteral("其它收入单"), balance }, { QStringLiteral("提现/存现/转帐单"), stock }, { QStringLiteral("收款单"), stock },
        { QStringLiteral("付款单"), stock }, { QStringLiteral("固定资产购置单"), stock }, { QStringLiteral("固定资产变卖单"), stock },
        { QStringLiteral("固定资产折旧单"), stock }, { QStringLiteral("待摊费用发生单"), stock }, { QStringLiteral("待摊费用摊销单"), stock },
        { QStringLiteral("应收款减少单"), stock }, { QStringLiteral("应收款增加单"), balance }, { QStringLiteral("应付款增加单"), stock },
        { QStringLiteral("应付款减少单"), balance }, { QStringLiteral("资金减少单"), stock }, { QStringLiteral("资金增加单"), balance },
        { QStringLiteral("收入转期初单"), balance }, { QStringLiteral("费用转期初单"), stock }, { QStringLiteral("会计凭证"), stock } };
    const Items header { { "customerid", "2" }, { "subjectid", "104" }, { "sfmoney", "0" } };
    for (const auto& [kind, posting] : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const QList<Items> lines = kind == QStringLiteral("会计凭证") ? QList<Items> { V(StockValue, 100, 0), V("104", 0, 100) }
                                                                  : QList<Items> { M(StockValue, 100) };
        const QStringList before = Books();
        EXPECT_EQ(Save(*client, kind, header, lines), QStringLiteral("第1行的科目【库存商品】只能由商品的进出记帐，请重新选择科目。"));
        const qint64 id = Store(kind, header, lines);
        EXPECT_EQ(Post(*client, kind, id), posting);
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(Faults(), QStringList());
    }
}
