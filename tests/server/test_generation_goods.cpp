// Goods drafts from a report's result over the wire: purchases by goods
// class, transfers, returns and price adjustments.
#include "generationfixture.h"

namespace {

// Fixture for the goods draft methods. Shop seeds one goods per class, Rows builds the report SQL
// that the methods read, and LinesOf and AllDrafts render the written drafts as strings, so each
// case can compare whole drafts with a single EXPECT_EQ.
class GoodsDrafts : public GenerationFixture {
protected:
    // A frame (1), a lens (2), a contact lens (3), a care product (4), goods
    // without class (5) and with an empty class (6).
    static void Shop()
    {
        Goods(1, 1, QStringLiteral("/镜架/金属"), 60);
        Goods(2, 1, QStringLiteral("/镜片"), 30);
        Goods(3, 1, QStringLiteral("/隐形眼镜"), 20);
        Goods(4, 1, QStringLiteral("/护理液"), 12);
        Goods(5, 1, QString(), 9);
        // The class is set by SQL after Goods, giving goods 5 a real null. In the purchase test, a
        // null class gets no line, while the empty class of goods 6 does.
        Sql(QStringLiteral("update goods set class=null where id=5"));
        Goods(6, 1, QString(), 7);
        Sql(QStringLiteral("update goods set class='' where id=6"));
    }
    // A result of rows (id, quantity) in one column named `column`.
    static QString Rows(const QString& column, const QList<QPair<QString, QString>>& rows)
    {
        // Each pair becomes one select, joined with union all. For example, {"1","2"} under
        // tznumber gives "select 1 as id, 2 as tznumber, 2 as kcsl". The quantity is spliced in
        // unquoted, so "1.5" stays a number and "-1" a negative one.
        QStringList parts;
        for (const auto& [id, qty] : rows)
            parts << QStringLiteral("select %1 as id, %2 as %3, %2 as kcsl").arg(id, qty, column);
        return parts.join(QStringLiteral(" union all "));
    }
    static QString LinesOf(qint64 checkid)
    {
        QStringList out;
        // Reads straight from kDb rather than over the wire, in line-id order, so the text follows
        // the order in which the lines were written.
        Direct(kDb, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, QStringLiteral("select goodsid, number, price, je from detailcheck where checkid=? order by id"), { checkid });
            while (q.next())
                out << QStringLiteral("%1:%2x%3=%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        });
        return out.join(QLatin1Char(' '));
    }
    // One string per draft, in the order Drafts returns them. An empty list means no draft of that
    // type exists.
    QStringList AllDrafts(const QString& djtype)
    {
        QStringList out;
        for (const Draft& d : Drafts(djtype))
            out << LinesOf(d.id);
        return out;
    }
};

TEST_F(GoodsDrafts, PurchaseDraftsOnePerGoodsClassPass)
{
    Shop();
    struct Case {
        const char* name;
        QString sql;
        QString cxname;
        QStringList drafts; // lines of each draft, in order
    };
    const QString alarm = QStringLiteral("库存下限报警");
    // Cases are checked against whole drafts. Four classes give four drafts in the order frame,
    // lens, contact lens, care product. A zero or negative quantity gives no line. A report other
    // than the two named ones leaves the quantity at 0. The goods id '3' sent as text still
    // matches, while 'x3' does not.
    const Case cases[] = {
        { "one of each class, the lower-limit quantity",
          Rows(QStringLiteral("tznumber"), { { "1", "2" }, { "2", "3" }, { "3", "4" }, { "4", "5" } }), alarm,
          { "1:2x60=120", "2:3x30=90", "3:4x20=80", "4:5x12=60" } },
        { "no lens: the lens pass keeps nothing; a row with nothing to fill up gives no line",
          Rows(QStringLiteral("tznumber"), { { "4", "0" }, { "1", "-1" }, { "1", "2" } }), alarm,
          { "1:2x60=120" } },
        { "the sales quantity", Rows(QStringLiteral("xssl"), { { "2", "1.5" } }), QStringLiteral("商品销售查询"), { "2:1.5x30=45" } },
        { "another report leaves the quantity empty", Rows(QStringLiteral("tznumber"), { { "2", "7" } }), QStringLiteral("库存查询"),
          { "2:0x30=0" } },
        { "no class, an empty class, a deleted goods", Rows(QStringLiteral("tznumber"), { { "5", "1" }, { "6", "1" }, { "99", "1" } }), alarm,
          { "6:1x7=7" } },
        { "goods ids as text, an empty quantity: nothing to buy",
          QStringLiteral("select '3' as id, '' as tznumber union all select 'x3', 1"), alarm, {} },
        { "goods ids as text", QStringLiteral("select '3' as id, 2 as tznumber"), alarm, { "3:2x20=40" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared so that Drafts and the header count see only this case's output.
        Sql(QStringLiteral("delete from maincheck"));
        Sql(QStringLiteral("delete from detailcheck"));
        EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { c.sql, c.cxname }), QStringLiteral("系统自动生成的进货单已放入业务草稿中。"));
        EXPECT_EQ(AllDrafts(QStringLiteral("进货单")), c.drafts);
        // Every draft is written unchecked and not rolled back, with no customer and no store, and
        // there is exactly one header per expected draft.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck where ifcheck='false' and ifrollback='false' and customerid is null "
                                       "and jhstoreid is null")),
                  c.drafts.size());
    }
    // A result without the quantity column: "false", nothing of the pass.
    Sql(QStringLiteral("delete from maincheck"));
    // The lower-limit report reads tznumber, so a result carrying only xssl has no quantity and
    // the call answers "false".
    EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { Rows(QStringLiteral("xssl"), { { "1", "2" } }), alarm }), QStringLiteral("false"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), 0);
    // A quantity that is no number fails the same way.
    EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { QStringLiteral("select 1 as id, 'abc' as tznumber"), alarm }), QStringLiteral("false"));
}

TEST_F(GoodsDrafts, TransfersSkipWhatTheReportDoesNotMove)
{
    Shop();
    struct Case {
        const char* cxname;
        const char* column;
        QStringList drafts;
    };
    // The same four rows for every report: goods 1, 2 and 3 with 3, 0 and -2, plus goods 99, which
    // does not exist and never appears in a draft.
    const auto rows = [](const char* column) {
        return Rows(QString::fromUtf8(column), { { "1", "3" }, { "2", "0" }, { "3", "-2" }, { "99", "4" } });
    };
    // The lower-limit, sales and stock reports keep only the positive row. The upper-limit report
    // keeps all three quantities as they are. An unnamed report keeps all three goods at quantity
    // 0. Every transfer line has price 0.
    const Case cases[] = {
        { "库存下限报警", "tznumber", { "1:3x0=0" } },
        { "库存上限报警", "tznumber", { "1:3x0=0 2:0x0=0 3:-2x0=0" } },
        { "商品销售查询", "xssl", { "1:3x0=0" } },
        { "库存查询", "kcsl", { "1:3x0=0" } },
        { "其它", "tznumber", { "1:0x0=0 2:0x0=0 3:0x0=0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cxname);
        Sql(QStringLiteral("delete from maincheck"));
        Sql(QStringLiteral("delete from detailcheck"));
        EXPECT_EQ(Call(QStringLiteral("makedbd_query"), { rows(c.column), QString::fromUtf8(c.cxname) }),
                  QStringLiteral("系统自动生成的同价调拨单已放入业务草稿中。"));
        EXPECT_EQ(AllDrafts(QStringLiteral("同价调拨单")), c.drafts);
    }
    // 221 rows: drafts of 220 and 1 lines.
    Sql(QStringLiteral("delete from maincheck"));
    // 221 goods starting at id 1000, one more than the 220 lines a transfer draft takes.
    Goods(1000, 221, QStringLiteral("/镜架"), 1);
    EXPECT_EQ(Call(QStringLiteral("makedbd_query"), { QStringLiteral("select id, 1 as kcsl from goods where id>=1000"), QStringLiteral("库存查询") }),
              QStringLiteral("系统自动生成的同价调拨单已放入业务草稿中。"));
    EXPECT_EQ(LineCounts(Drafts(QStringLiteral("同价调拨单"))), (QList<qint64> { 220, 1 }));
}

TEST_F(GoodsDrafts, ReturnsCarryNegativeQuantitiesOfTheStock)
{
    Goods(1, 1, QStringLiteral("/镜架"), 12);
    Goods(2, 1, QStringLiteral("/镜片"), 5);
    Sql(QStringLiteral("update goods set jhprice=null where id=2"));
    EXPECT_EQ(Call(QStringLiteral("makejhthd_query"),
                   { QStringLiteral("select 1 as id, 5 as kcsl union all select 1, -2 union all select 2, 1 union all select 9, 3"), QString() }),
              QStringLiteral("系统自动生成的进货退货单已放入业务草稿中。"));
    // Goods 1 yields one line, -5 at 12; its second row with -2 adds nothing. Goods 2 has a null
    // jhprice, so its price is 0. Goods 9 is unknown and gets no line.
    EXPECT_EQ(AllDrafts(QStringLiteral("进货退货单")), QStringList { QStringLiteral("1:-5x12=-60 2:-1x0=0") });
    // Nothing to return: no draft, the message all the same.
    Sql(QStringLiteral("delete from maincheck"));
    EXPECT_EQ(Call(QStringLiteral("makejhthd_query"), { QStringLiteral("select 1 as id, 0 as kcsl"), QString() }),
              QStringLiteral("系统自动生成的进货退货单已放入业务草稿中。"));
    EXPECT_TRUE(Drafts(QStringLiteral("进货退货单")).isEmpty());
    // Only the first call took a number. The call with nothing to return wrote no draft and left
    // the counter at 1.
    EXPECT_EQ(DocCounter(), QStringLiteral("1"));
}

TEST_F(GoodsDrafts, PriceAdjustmentsOnePerRunOfAStore)
{
    struct Case {
        const char* name;
        QString sql;
        QStringList stores;
        QList<qint64> lines;
    };
    const auto row = [](int store, int goods, double qty, double price) {
        return QStringLiteral("select %1 as storeid, %2 as goodsid, %3 as kcnumber, %4 as jhprice").arg(store).arg(goods).arg(qty).arg(price);
    };
    // A new draft starts whenever the store changes from the row before, so stores 1, 1, 2, 1 give
    // three drafts of 2, 1 and 1 lines. An empty result still writes one header with store 0, and
    // 171 rows split at the 170-line cap.
    const Case cases[] = {
        { "stores A, A, B, A", row(1, 1, 2, 5) + " union all " + row(1, 2, 1, 3) + " union all " + row(2, 3, 4, 1) + " union all " + row(1, 4, 1, 1),
          { "1", "2", "1" }, { 2, 1, 1 } },
        { "an empty result keeps one header", QStringLiteral("select 1 as storeid, 1 as goodsid, 1 as kcnumber, 1 as jhprice where 0"), { "0" }, { 0 } },
        { "171 rows of one store",
          QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<171) select 3 as storeid, i as goodsid, 1 as kcnumber, "
                         "2 as jhprice from n"),
          { "3", "3" }, { 170, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(QStringLiteral("delete from maincheck"));
        Sql(QStringLiteral("delete from detailcheck"));
        EXPECT_EQ(Call(QStringLiteral("maketjd_query"), { c.sql }), QStringLiteral("系统自动生成的商品调价单已放入业务草稿中。"));
        const QList<Draft> drafts = Drafts(QStringLiteral("商品调价单"));
        EXPECT_EQ(LineCounts(drafts), c.lines);
        QStringList stores;
        for (const Draft& d : drafts)
            stores << Text(QStringLiteral("select jhstoreid from maincheck where id=?"), { d.id });
        EXPECT_EQ(stores, c.stores);
    }
    // Only the last case's rows remain. Goods 1 there has 1 × 2, so its one amount is 2.0.
    EXPECT_EQ(Text(QStringLiteral("select group_concat(je) from detailcheck where goodsid=1")), QStringLiteral("2.0"));
    // Without a store column: "false".
    EXPECT_EQ(Call(QStringLiteral("maketjd_query"), { QStringLiteral("select 1 as goodsid, 1 as kcnumber, 1 as jhprice") }), QStringLiteral("false"));
}

} // namespace

TEST_F(GoodsDrafts, EveryDraftCarriesTheAmountOfItsLines)
{
    Goods(1, 1, QStringLiteral("/镜架"), 60);
    Goods(2, 1, QStringLiteral("/镜片"), 30);
    struct Case {
        const char* method;
        QStringList args;
        const char* djtype;
        QList<double> amounts; // cjmoney of each draft, in id order
    };
    // Amounts traced from the rows. The return is -(5×60 + 1×30) = -330. The price adjustment is
    // 2×5 + 3×1.5 = 14.5. The loss uses the unit price pdmoney/pdnumber: (10−8)×50/10 + (2−1)×60/2
    // = 10 + 30 = 40. The gain is (12−10)×5 = 10.
    const Case cases[] = {
        { "makejhd_query", { Rows(QStringLiteral("tznumber"), { { "1", "2" }, { "2", "3" } }), QStringLiteral("库存下限报警") }, "进货单",
          { 120, 90 } },
        { "makejhthd_query", { QStringLiteral("select 1 as id, 5 as kcsl union all select 2, 1"), QString() }, "进货退货单", { -330 } },
        { "maketjd_query", { QStringLiteral("select 1 as storeid, 1 as goodsid, 2 as kcnumber, 5 as jhprice union all select 1, 2, 3, 1.5") },
          "商品调价单", { 14.5 } },
        { "makedbd_query", { QStringLiteral("select 1 as id, 4 as kcsl"), QStringLiteral("库存查询") }, "同价调拨单", { 0 } },
        { "pypk_qdetail", { QStringLiteral("select 1 as storeid, 1 as goodsid, 10 as pdnumber, 50 as pdmoney, 8 as reallynumber "
                                           "union all select 1, 2, 2, 60, 1") },
          "报损单", { 40 } },
        { "pypk_qdetail", { QStringLiteral("select 1 as storeid, 1 as goodsid, 10 as pdnumber, 50 as pdmoney, 12 as reallynumber") }, "报溢单",
          { 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Sql(QStringLiteral("delete from maincheck"));
        Sql(QStringLiteral("delete from detailcheck"));
        // ASSERT stops this case's checks if the call fails, since amounts of absent drafts would
        // say nothing.
        ASSERT_NE(Call(QString::fromUtf8(c.method), c.args), QStringLiteral("false"));
        QList<double> amounts;
        for (const Draft& d : Drafts(QString::fromUtf8(c.djtype)))
            amounts << One(kDb, QStringLiteral("select cjmoney from maincheck where id=?"), { d.id }).toDouble();
        EXPECT_EQ(amounts, c.amounts);
    }
}
