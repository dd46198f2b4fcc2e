// Order, stocktaking, settlement, negative-stock and conversion drafts over
// the wire: the rows each generator writes and what it answers.
#include "generationfixture.h"

#include <QSqlRecord>

namespace {

// Draft-generation tests over the wire; the two readers below render stored rows as comma-joined
// text so each case can state its expected header and lines as one string.
class DocDrafts : public GenerationFixture {
protected:
    // Lines of one draft in id order, with cells joined by commas and lines by single spaces, so
    // goods 1 and 4 read "1,0,2,15,1,0 4,0,1,1,1,0". A null cell prints as empty text, which is
    // why a line with no batch ends in a bare comma. A draft with no lines gives the empty string.
    static QString LinesOf(qint64 checkid, const QString& columns = QStringLiteral("goodsid, number, sfnumber, price, zk, je"))
    {
        QStringList out;
        // out is captured by reference and filled inside the callback, then returned once Direct
        // is done.
        Direct(kDb, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, QStringLiteral("select %1 from detailcheck where checkid=? order by id").arg(columns), { checkid });
            while (q.next()) {
                QStringList cells;
                // Every column the select names is taken, in its order, so the columns argument
                // alone decides how many cells a line has.
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join(QLatin1Char(','));
            }
        });
        return out.join(QLatin1Char(' '));
    }
    // One header row by id, with null cells spelled "null" so an unset column can be told from
    // empty text; ",," in an expected header therefore means empty strings. An id of no row gives
    // the empty string.
    static QString HeaderOf(const QString& id, const QString& columns)
    {
        QString out;
        Direct(kDb, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, QStringLiteral("select %1 from maincheck where id=?").arg(columns), { id });
            if (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
                out = cells.join(QLatin1Char(','));
            }
        });
        return out;
    }
};

TEST_F(DocDrafts, OrdersTakeEveryOutstandingRowOfTheFirstCustomer)
{
    struct Case {
        const char* name;
        const char* method;
        QString sql;
        QString header; // customerid, sfmoney, djtype
        QString lines;
    };
    // One row of the query a client sends: customerid, goodsid, price2 and a quantity under the
    // name column gives. The arguments fill %1 to %5 in order, so row(7, 1, "wghsl", 2, 15) is
    // "select 7 as customerid, 1 as goodsid, 2 as wghsl, 15 as price2". wghsl suits makexsdd_query
    // and wdhsl suits makejhdd_query.
    const auto row = [](int customer, int goods, const char* column, double qty, double price) {
        return QStringLiteral("select %1 as customerid, %2 as goodsid, %3 as %4, %5 as price2")
            .arg(customer)
            .arg(goods)
            .arg(qty)
            .arg(QString::fromUtf8(column))
            .arg(price);
    };
    const QString u = QStringLiteral(" union all ");
    // Expected lines read goodsid, number, sfnumber, price, zk, je. The quantity goes to sfnumber
    // while number and je stay 0, so row(7, 1, "wghsl", 2, 15) becomes "1,0,2,15,1,0". In the
    // first case customer 8's row sits between rows of 7, yet goods 4 still lands in 7's order. An
    // empty result still makes a draft, with customer 0 and no lines.
    const Case cases[] = {
        { "A, A, B, A: one order of A with every row of A, whatever the sort", "makexsdd_query",
          row(7, 1, "wghsl", 2, 15) + u + row(7, 2, "wghsl", -1, 3) + u + row(8, 3, "wghsl", 1, 1) + u + row(7, 4, "wghsl", 1, 1),
          QStringLiteral("7,0,销售订单"), QStringLiteral("1,0,2,15,1,0 2,0,-1,3,1,0 4,0,1,1,1,0") },
        { "one row of a purchase order", "makejhdd_query", row(9, 5, "wdhsl", 4.5, 8), QStringLiteral("9,0,进货订单"),
          QStringLiteral("5,0,4.5,8,1,0") },
        { "an empty result: customer 0, no lines", "makejhdd_query", row(9, 5, "wdhsl", 1, 1) + QStringLiteral(" where 0"),
          QStringLiteral("0,0,进货订单"), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each method answers with the new draft's id, which the header and line checks then read.
        const QString id = Call(QString::fromUtf8(c.method), { c.sql });
        ASSERT_NE(id, QStringLiteral("false"));
        EXPECT_EQ(HeaderOf(id, QStringLiteral("customerid, sfmoney, djtype")), c.header);
        // Every order draft is dated kDate, unaudited, not rolled back, and has no receiving
        // store.
        EXPECT_EQ(HeaderOf(id, QStringLiteral("rq, ifcheck, ifrollback, jhstoreid")), kDate + QStringLiteral(",false,false,null"));
        EXPECT_EQ(LinesOf(id.toLongLong()), c.lines);
    }
    // The quantity column of the other order: "false", nothing stored, no
    // number used.
    const QString counter = DocCounter();
    // Each method refuses the other order's quantity column before it takes a number, so the
    // counter is left where it was.
    EXPECT_EQ(Call(QStringLiteral("makexsdd_query"), { row(9, 5, "wdhsl", 1, 1) }), QStringLiteral("false"));
    EXPECT_EQ(Call(QStringLiteral("makejhdd_query"), { row(9, 5, "wghsl", 1, 1) }), QStringLiteral("false"));
    EXPECT_EQ(DocCounter(), counter);
    // Two calls in a row: consecutive numbers.
    const QString a = Call(QStringLiteral("makejhdd_query"), { row(9, 5, "wdhsl", 1, 1) });
    const QString b = Call(QStringLiteral("makejhdd_query"), { row(9, 5, "wdhsl", 1, 1) });
    // Each successful call takes the next number: if a is 000007, b is 000008.
    EXPECT_EQ(HeaderOf(b, QStringLiteral("number")).toInt(), HeaderOf(a, QStringLiteral("number")).toInt() + 1);
}

// Each storegoods row whose counted quantity differs from pdnumber becomes a line of a gain (报溢单)
// or loss (报损单) draft. The line's quantity is the difference and its price is pdmoney / pdnumber,
// or the goods' price (7 here) when pdnumber is 0. Book 10, value 50, counted 12 gives "1,2,5,10";
// book 4, value 20, counted 1 gives "3,3,5,15".
TEST_F(DocDrafts, StocktakingGivesGainAndLossDraftsOfThirtyLines)
{
    Goods(1, 80, QStringLiteral("/镜架"), 7);
    struct Row {
        int store, goods;
        double book, value, counted;
    };
    struct Case {
        const char* name;
        QList<Row> rows;
        QStringList gains, losses; // lines per draft: goods,number,price,je
        QStringList gainStores, lossStores;
    };
    QList<Row> many;
    // 61 rows, each losing one unit at price 4 / 2 = 2, so every loss line reads "i,1,2,2".
    for (int i = 1; i <= 61; ++i)
        many << Row { 1, i, 2, 4, 1 };
    QStringList manyLosses;
    // Expected losses fall into drafts of at most 30 lines: goods 1–30, then 31–60, then 61 alone.
    for (int d = 0; d < 3; ++d) {
        QStringList lines;
        for (int i = d * 30 + 1; i <= qMin(61, d * 30 + 30); ++i)
            lines << QStringLiteral("%1,1,2,2").arg(i);
        manyLosses << lines.join(QLatin1Char(' '));
    }
    // In the three-store case, store 3's row is equal and gives nothing. Each draft holds one
    // store's lines, with that store in jhstoreid for gains and in chstoreid for losses.
    const Case cases[] = {
        { "gain, gain at the goods' price, loss, equal",
          { { 1, 1, 10, 50, 12 }, { 1, 2, 0, 0, 3 }, { 1, 3, 4, 20, 1 }, { 1, 4, 5, 5, 5 } },
          { "1,2,5,10 2,3,7,21" }, { "3,3,5,15" }, { "1" }, { "1" } },
        { "only equal rows: no draft", { { 1, 1, 3, 3, 3 } }, {}, {}, {}, {} },
        { "61 losses: 30, 30 and 1", many, {}, manyLosses, {}, { "1", "1", "1" } },
        { "three stores: each store's lines in drafts of that store",
          { { 1, 1, 1, 1, 2 }, { 2, 2, 2, 2, 1 }, { 3, 3, 1, 1, 1 }, { 2, 4, 1, 1, 3 }, { 1, 5, 2, 2, 1 } },
          { "1,1,1,1", "4,2,1,2" }, { "5,1,1,1", "2,1,1,1" }, { "1", "2" }, { "1", "2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no drafts and no stock rows, so Drafts sees only what this press
        // made and the storegoods ids restart at 1.
        Sql(QStringLiteral("delete from maincheck"));
        Sql(QStringLiteral("delete from detailcheck"));
        Sql(QStringLiteral("delete from storegoods"));
        int id = 0;
        for (const Row& r : c.rows)
            Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, pdnumber, pdmoney, reallynumber, kcnumber) values (?, ?, ?, ?, ?, ?, ?)"),
                { ++id, r.store, r.goods, r.book, r.value, r.counted, r.book });
        // A press that makes no draft says so.
        EXPECT_EQ(Call(QStringLiteral("pypk_qdetail"), { QStringLiteral("select storeid, goodsid, pdnumber, pdmoney, reallynumber from storegoods order by id") }),
                  c.gains.isEmpty() && c.losses.isEmpty() ? QStringLiteral("没有实际数量与盘点表数量不同的商品，没有生成盘盈盘亏单。")
                                                          : QStringLiteral("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。"));
        // Gains and losses are checked alike: each tuple gives the draft type, its expected lines
        // and stores, and the header column that holds the store.
        for (const auto& [djtype, want, stores, storeColumn] :
             { std::tuple { QStringLiteral("报溢单"), c.gains, c.gainStores, QStringLiteral("jhstoreid") },
               std::tuple { QStringLiteral("报损单"), c.losses, c.lossStores, QStringLiteral("chstoreid") } }) {
            QStringList got, gotStores;
            QList<int> numbers;
            for (const Draft& d : Drafts(djtype)) {
                got << LinesOf(d.id, QStringLiteral("goodsid, number, price, je"));
                gotStores << HeaderOf(QString::number(d.id), storeColumn);
                numbers << d.number.toInt();
                // Entered by the user who pressed, as a draft he saved.
                EXPECT_EQ(HeaderOf(QString::number(d.id), QStringLiteral("runner")), QStringLiteral("超级用户"));
            }
            EXPECT_EQ(got, want) << djtype.toStdString();
            EXPECT_EQ(gotStores, stores) << djtype.toStdString();
            // Within one type the numbers are consecutive: the 61-loss case's three drafts take n,
            // n+1 and n+2.
            for (qsizetype i = 1; i < numbers.size(); ++i)
                EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
        }
        // The book stays as it was; the sheet of every row turned into a
        // line takes its count.
        for (const Row& r : c.rows)
            EXPECT_EQ(Text(QStringLiteral("select kcnumber || '/' || pdnumber from storegoods where storeid=? and goodsid=?"), { r.store, r.goods }),
                      QStringLiteral("%1/%2").arg(QString::number(r.book, 'f', 1), QString::number(r.counted, 'f', 1)));
    }
    // Exactly 30 gains: one draft; the gain draft opened after it had its
    // number taken first and keeps it used, the empty first loss draft
    // gives its number back.
    Sql(QStringLiteral("delete from maincheck"));
    Sql(QStringLiteral("delete from storegoods"));
    for (int i = 1; i <= 30; ++i)
        Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, pdnumber, pdmoney, reallynumber, kcnumber) values (?, 1, ?, 1, 1, 2, 1)"), { i, i });
    const qint64 before = DocCounter().toLongLong();
    Call(QStringLiteral("pypk_qdetail"), { QStringLiteral("select * from storegoods") });
    EXPECT_EQ(LineCounts(Drafts(QStringLiteral("报溢单"))), QList<qint64> { 30 });
    EXPECT_EQ(DocCounter().toLongLong(), before + 2);

    // Without the counted column: "false", no draft.
    Sql(QStringLiteral("delete from maincheck"));
    // Without reallynumber there is nothing to compare, so the reply is "false" and no header is
    // written.
    EXPECT_EQ(Call(QStringLiteral("pypk_qdetail"), { QStringLiteral("select storeid, goodsid, pdnumber, pdmoney from storegoods") }), QStringLiteral("false"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), 0);
}

// Receipt (收款单) and payment (付款单) drafts point ysdjid at the key given and copy that document's
// customer. A key of no document still makes a draft, with customer 0. A key that is not a whole
// number gives "false".
TEST_F(DocDrafts, ReceiptAndPaymentDraftsReferToTheirDocument)
{
    Header(40, QStringLiteral("批发单"), QStringLiteral("P1"), QStringLiteral("customerid=12"));
    Header(41, QStringLiteral("进货单"), QStringLiteral("J1"), QStringLiteral("customerid=13"));
    RaiseCounters();
    struct Case {
        const char* method;
        const char* key;
        QString header; // djtype, ysdjid, customerid; "false" for the reply
    };
    const Case cases[] = {
        { "makeskd_query", "40", QStringLiteral("收款单,40,12") },
        { "makefkd_query", "41", QStringLiteral("付款单,41,13") },
        { "makeskd_query", "77", QStringLiteral("收款单,77,0") },
        { "makeskd_query", "", QStringLiteral("false") },
        { "makeskd_query", "40 or 1=1", QStringLiteral("false") },
        { "makefkd_query", "4x", QStringLiteral("false") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.key);
        // The counter is read before each call so the padded number can be derived from it.
        const qint64 counter = DocCounter().toLongLong();
        const QString reply = Call(QString::fromUtf8(c.method), { QString::fromUtf8(c.key) });
        // The number was taken first in every case.
        EXPECT_EQ(DocCounter().toLongLong(), counter + 1);
        if (c.header == QLatin1String("false")) {
            EXPECT_EQ(reply, QStringLiteral("false"));
            continue;
        }
        EXPECT_EQ(HeaderOf(reply, QStringLiteral("djtype, ysdjid, customerid")), c.header);
        // The number is the counter plus one, padded to six digits: counter 41 gives "000042".
        EXPECT_EQ(HeaderOf(reply, QStringLiteral("number, rq, ifcheck")), QStringLiteral("%1,%2,false").arg(counter + 1, 6, 10, QLatin1Char('0')).arg(kDate));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where checkid=?"), { reply }), 0);
    }
    // Only the three accepted keys left drafts; the three refused ones took numbers but wrote no
    // header.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck where rq=?"), { kDate }), 3);
}

// One purchase order gets a line for each storegoods row below zero. The line's quantity is the
// shortfall, its price and amount are 0, and the header has no supplier or store. Rows at 0 or
// above give no line.
TEST_F(DocDrafts, NegativeStockGivesOnePurchaseOrderOfTheShortfalls)
{
    Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber) values (1, 1, 7, -3), (2, 2, 7, -2), (3, 1, 9, -1), (4, 1, 8, 0), "
                       "(5, 2, 8, 4), (6, 2, 10, -0.5)"));
    // Nothing below zero: "false", and no number is used.
    Sql(QStringLiteral("update storegoods set kcnumber=-kcnumber where kcnumber<0"));
    EXPECT_EQ(Call(QStringLiteral("makejhdd_main")), QStringLiteral("false"));
    // The counter starts at 0 here because this test raises no counters, so the first order below
    // is 000001.
    EXPECT_EQ(DocCounter(), QStringLiteral("0"));
    // Rows 1, 2, 3 and 6 go back below zero. Goods 7 is short in two stores and gets two lines, 3
    // and 2, rather than one line of 5.
    Sql(QStringLiteral("update storegoods set kcnumber=-kcnumber where id in (1, 2, 3, 6)"));
    const QString a = Call(QStringLiteral("makejhdd_main"));
    EXPECT_EQ(HeaderOf(a, QStringLiteral("djtype, number, customerid, jhstoreid, ifcheck")), QStringLiteral("进货订单,000001,null,null,false"));
    EXPECT_EQ(LinesOf(a.toLongLong(), QStringLiteral("goodsid, number, sfnumber, price, je")), QStringLiteral("7,3,3,0,0 7,2,2,0,0 9,1,1,0,0 10,0.5,0.5,0,0"));
    // The first order changes no stock, so a second call finds the same shortfalls and makes the
    // same lines under the next number.
    const QString b = Call(QStringLiteral("makejhdd_main"));
    EXPECT_EQ(HeaderOf(b, QStringLiteral("number")), QStringLiteral("000002"));
    EXPECT_EQ(LinesOf(b.toLongLong(), QStringLiteral("goodsid, number")), LinesOf(a.toLongLong(), QStringLiteral("goodsid, number")));
}

// Each converter reads an existing document and writes a new draft dated kDate and unaudited. The
// order conversions put the source's number in ddbh. Each case compares the new header and lines
// column by column.
TEST_F(DocDrafts, ConversionsOfOrdersTemplatesAndTransfers)
{
    Goods(1, 3, QStringLiteral("/镜架"), 10, 14);
    // A sales order marked executed meanwhile, prepaid 12.5, with lines
    // shipped 2, not at all, and a negative quantity.
    Header(100, QStringLiteral("销售订单"), QStringLiteral("XD1"), QStringLiteral("ifcheck='true', sfmoney=12.5, cjmoney=99, customerid=5, "
                                                                                 "description='原说明', jhstoreid=2, chstoreid=1"));
    // Only this line reaches the sale: its 2 carries over as the quantity, and its amount is 2 ×
    // 10 × 0.5 = 10, which is also the new cjmoney. The lines with 0 and -1 are dropped.
    Line(101, 100, 1, 3, 2, 10, 0.5);
    Line(102, 100, 2, 1, 0, 20);
    Line(103, 100, 3, 1, -1, 20);
    // A retail order without prepayment, an audited purchase order, another
    // order type, a template and an audited document whose goods 3 were
    // deleted.
    Header(110, QStringLiteral("零售订单"), QStringLiteral("LD1"), QStringLiteral("sfmoney=0, description='原说明'"));
    Line(111, 110, 1, 1, 1, 10);
    Header(120, QStringLiteral("进货订单"), QStringLiteral("JD1"), QStringLiteral("ifcheck='true', customerid=6, cjmoney=50"));
    // Likewise, only this line's 4 reaches the purchase, at 4 × 10 = 40, and 40 replaces the
    // order's cjmoney of 50.
    Line(121, 120, 1, 5, 4, 10);
    Line(122, 120, 2, 5, 0, 10);
    Header(130, QStringLiteral("调货订单"), QStringLiteral("QD1"));
    Header(140, QStringLiteral("零售单模板"), QStringLiteral("M1"), QStringLiteral("increase=3, decrease=4, customerid=5, ifcheck='true'"));
    Line(141, 140, 1, 2, 0, 10);
    Line(142, 140, 2, 1, 0, 20);
    Header(150, QStringLiteral("进货单"), QStringLiteral("J9"), QStringLiteral("ifcheck='true', ifrollback='true', description='备注', jhstoreid=4"));
    Line(151, 150, 2, 2, 0, 30);
    Line(152, 150, 99, 3, 0, 30);
    RaiseCounters();

    struct Case {
        const char* name;
        const char* method;
        QStringList args;
        const char* columns;
        QString header;
        const char* lineColumns;
        QString lines;
    };
    const char* headerCols = "djtype, ifcheck, ifrollback, rq, ddbh, sfmoney, cjmoney, customerid, description";
    // A line without a batch ends in a bare comma. This shows in the purchase order made from a
    // sales order, which takes every source line's number (3, 1, 1) at discount 1, with amount
    // number × price.
    const char* copyCols = "goodsid, number, sfnumber, price, zk, je, spph";
    const QString d = kDate;
    // A converted sale has sfmoney 0, and the prepayment goes into the description as
    // "订货时已预付12.5元。" in place of "原说明". The retail order without prepayment keeps its description.
    const Case cases[] = {
        { "purchase from an executed purchase order", "makejhd_checkinfo", { "120" }, headerCols,
          "进货单,false,false," + d + ",JD1,0,40,6,null", copyCols, "1,4,4,10,1,40,P1" },
        { "sale from a prepaid sales order", "makexsd_checkinfo", { "100" }, headerCols,
          "批发单,false,false," + d + ",XD1,0,10,5,订货时已预付12.5元。", copyCols, "1,2,2,10,0.5,10,P1" },
        { "retail sale keeps the description", "makexsd_checkinfo", { "110" }, headerCols,
          "零售单,false,false," + d + ",LD1,0,10,null,原说明", copyCols, "1,1,1,10,1,10,P1" },
        { "another order type stays", "makexsd_checkinfo", { "130" }, "djtype", "调货订单", copyCols, "" },
        { "purchase order from a sales order", "xsddtojhdd_checkinfo", { "100" }, headerCols,
          "进货订单,false,false," + d + ",null,0,0,null,null", copyCols, "1,3,3,10,1,30, 2,1,1,10,1,10, 3,1,1,10,1,10," },
        { "document from a template", "makeywdj_checkinfo", { "140" }, "djtype, ifcheck, increase, decrease, customerid, rq",
          "零售单,false,0,0,5," + d, copyCols, "1,2,0,10,1,20,P1 2,1,0,20,1,20,P1" },
        { "template of an audited document", "makemb_query", { "150" }, "djtype, ifcheck, ifrollback, description, number, rq, jhstoreid",
          "进货单模板,false,,,J9,2024-02-01,4", copyCols, "2,2,0,30,1,60,P1 99,3,0,30,1,90,P1" },
        { "same-price transfer", "copydj", { "150", "同价调拨单" }, "djtype, chstoreid, jhstoreid, ifcheck", "同价调拨单,4,null,false",
          "goodsid, number, price, je", "2,2,0,0 99,3,0,0" },
        { "new-price transfer: a deleted goods at 0", "copydj", { "150", "变价调拨单" }, "djtype, chstoreid", "变价调拨单,4",
          "goodsid, number, price, je", "2,2,14,28 99,3,0,0" },
        { "an id of no document, copied", "makejhd_checkinfo", { "999" }, "djtype, ddbh, customerid, ifcheck", "进货单,null,null,false", "goodsid",
          "" },
    };
    // In the template copy, increase and decrease are reset to 0 and sfnumber is 0. A transfer
    // puts the source's jhstoreid, 4, in chstoreid. A same-price transfer has price 0; a new-price
    // one takes the goods' 14, giving 2 × 14 = 28, with goods 99, which has no goods row, at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args;
        for (const QString& a : c.args)
            args << a;
        const QString reply = Call(QString::fromUtf8(c.method), args);
        QString id = reply;
        // makemb_query answers with a message rather than an id, so the template is taken to be
        // the newest header.
        if (QString::fromUtf8(c.method) == QLatin1String("makemb_query")) {
            EXPECT_EQ(reply, QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。"));
            id = QString::number(Count(QStringLiteral("select max(id) from maincheck")));
        }
        ASSERT_NE(id, QStringLiteral("false"));
        EXPECT_EQ(HeaderOf(id, QString::fromUtf8(c.columns)), c.header);
        EXPECT_EQ(LinesOf(id.toLongLong(), QString::fromUtf8(c.lineColumns)), c.lines);
    }
    // A copy is a transfer of either kind: one of another kind, or of no
    // kind, would be a draft no entry right covers, and is not made.
    for (const char* type : { "零售单", "" }) {
        const qint64 headers = Count(QStringLiteral("select count(*) from maincheck"));
        // Call throws on these, and the unchanged header count shows that no draft was written
        // before the failure.
        EXPECT_THROW(Call(QStringLiteral("copydj"), { QStringLiteral("150"), QString::fromUtf8(type) }), std::exception) << type;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), headers);
    }
    // xsddtojhdd: a line's goods that no longer exist leave price and
    // amount empty (0); the source order stays unprocessed and unchanged.
    EXPECT_EQ(Text(QStringLiteral("select ifcheck from maincheck where id=110")), QStringLiteral("false"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where checkid=100")), 3);

    // Ids that are not whole numbers: "false", nothing written; the
    // lookup-only counter has moved, the complete one has not.
    for (const char* method : { "makejhd_checkinfo", "makexsd_checkinfo", "xsddtojhdd_checkinfo", "makeywdj_checkinfo", "makemb_query" }) {
        // "1e2" is refused too, though it denotes 100 as a number.
        for (const char* key : { "100 or 1=1", "", "1e2", "abc" }) {
            SCOPED_TRACE(std::string(method) + " " + key);
            const qint64 headers = Count(QStringLiteral("select count(*) from maincheck"));
            const qint64 counter = DocCounter().toLongLong();
            EXPECT_EQ(Call(QString::fromUtf8(method), { QString::fromUtf8(key) }), QStringLiteral("false"));
            EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), headers);
            // These three methods take their number before checking the key; makejhd_checkinfo and
            // makemb_query check the key first.
            const bool lookupOnly = QString::fromUtf8(method) == QLatin1String("makexsd_checkinfo")
                || QString::fromUtf8(method) == QLatin1String("xsddtojhdd_checkinfo") || QString::fromUtf8(method) == QLatin1String("makeywdj_checkinfo");
            EXPECT_EQ(DocCounter().toLongLong(), counter + (lookupOnly ? 1 : 0));
        }
    }
    // A trailing semicolon after a valid id is refused too.
    EXPECT_EQ(Call(QStringLiteral("copydj"), { QStringLiteral("150;"), QStringLiteral("同价调拨单") }), QStringLiteral("false"));
}

} // namespace

// copydj refuses a source that names no document or is not a whole number, and leaves no header,
// line or counter change behind.
TEST_F(DocDrafts, ATransferCopiedFromNoDocumentIsNotMade)
{
    Header(150, QStringLiteral("进货单"), QStringLiteral("J9"), QStringLiteral("ifcheck='true', jhstoreid=4"));
    Line(151, 150, 2, 2, 0, 30);
    RaiseCounters();
    // A snapshot of every maincheck id, every detailcheck id and every systemset id=value pair as
    // one string, so any new draft, new line or changed setting shows up as a difference.
    auto state = [] {
        return Text(QStringLiteral("select (select group_concat(id) from maincheck) || ';' || (select group_concat(id) from detailcheck) || ';' || "
                                   "(select group_concat(id || '=' || f_value) from systemset)"));
    };
    const QString before = state();
    // "999" and "0" name no document; the other sources are not whole numbers.
    for (const char* source : { "999", "0", "", "abc", "150 or 1=1" }) {
        SCOPED_TRACE(source);
        EXPECT_EQ(Call(QStringLiteral("copydj"), { QString::fromUtf8(source), QStringLiteral("同价调拨单") }), QStringLiteral("false"));
        EXPECT_EQ(state(), before) << "no draft, no line and no number taken";
    }
    // The same call with a real source succeeds, so the refusals above come from the source alone.
    EXPECT_NE(Call(QStringLiteral("copydj"), { QStringLiteral("150"), QStringLiteral("同价调拨单") }), QStringLiteral("false"));
}
