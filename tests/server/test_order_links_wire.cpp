// Deliveries and the orders they execute, over the wire: a delivery counts
// on the order line it was made from, and on the order it names by id
// whatever either is renumbered to; a template, and what is made from it,
// executes no order; an open order's number is its own; an order's lines
// keep what was delivered on them through every save, and cannot drop
// below it. The books are read after every posting.
#include "shopwirefixture.h"

namespace {

class OrderLinksOverWire : public ShopOverWire {
protected:
    // An order with its lines; each line's quantity to take now (sfnumber)
    // given after the line.
    qint64 Order(const QString& type, const Items& header, const QList<QPair<Items, double>>& lines)
    {
        QList<Items> rows;
        for (const auto& [line, taken] : lines)
            rows << line + Items { { QStringLiteral("sfnumber"), QString::number(taken) } };
        return Saved(type, header, rows);
    }
    // Saves a new document under the number its header gives.
    QString AddNumbered(const QString& type, const Items& header, const QList<Items>& lines)
    {
        QStringList rows;
        for (const Items& line : lines)
            rows << Text(line);
        return m_client->call(QStringLiteral("writecheckinfo"),
            { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(), Text(Header(type, header)), rows.join(QStringLiteral("&^&")),
                QStringLiteral("false"), QStringLiteral("false") });
    }
    // Everything posting moves but what was delivered on order lines (their
    // ids change with every save of the order).
    static QStringList BooksButOrders()
    {
        QStringList out;
        for (const QString& b : Books())
            if (!b.startsWith(QStringLiteral("order line")))
                out << b;
        return out;
    }
    // Saves the document again as its window does (修改).
    QString Modify(const QString& type, qint64 id, const Items& header, const QList<QPair<Items, double>>& lines)
    {
        QStringList rows;
        for (const auto& [line, taken] : lines)
            rows << Text(line + Items { { QStringLiteral("sfnumber"), QString::number(taken) } });
        return m_client->call(QStringLiteral("writecheckinfo"),
            { type + QStringLiteral("录入"), QStringLiteral("修改"), QString::number(id), Text(Header(type, header)),
                rows.join(QStringLiteral("&^&")), QStringLiteral("false"), QStringLiteral("false") });
    }
    // What was delivered on each line of the order, in line order.
    static QString Delivered(qint64 order)
    {
        return Row(QStringLiteral("select sfnumberhj from detailcheck where checkid=? order by id"), { order });
    }
    // A document made by a generator; fails the test when none was made.
    qint64 Made(const QString& method, qint64 source)
    {
        const QString made = Call(method, { QString::number(source) });
        EXPECT_GT(made.toLongLong(), 0) << method.toStdString() << ": " << made.toStdString();
        return made.toLongLong();
    }
    qint64 Template(qint64 source)
    {
        EXPECT_EQ(Call(QStringLiteral("makemb_query"), { QString::number(source) }),
            QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。"));
        return Row(QStringLiteral("select max(id) from maincheck where djtype like '%模板'")).toLongLong();
    }
};

} // namespace

// 2 of 5 delivered by a document made from the order; the document made a
// template, and three documents made from the template: the order still
// shows 2 of 5, on each side of the shop.
TEST_F(OrderLinksOverWire, ATemplateOfADeliveryExecutesNoOrder)
{
    const struct {
        const char* what;
        QString order, made, method;
        Items header;
        Items line;
    } cases[] = {
        { "wholesale from a sales order", QStringLiteral("销售订单"), QStringLiteral("批发单"), QStringLiteral("makexsd_checkinfo"),
            { { "customerid", "1" }, { "chstoreid", "1" } }, G(1, 5, 40) },
        { "retail from a retail order", QStringLiteral("零售订单"), QStringLiteral("零售单"), QStringLiteral("makexsd_checkinfo"),
            { { "customerid", "5" }, { "chstoreid", "1" } }, G(2, 5, 50) },
        { "purchase from a purchase order", QStringLiteral("进货订单"), QStringLiteral("进货单"), QStringLiteral("makejhd_checkinfo"),
            { { "customerid", "3" }, { "jhstoreid", "1" } }, G(1, 5, 30) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 order = Order(c.order, c.header, { { c.line, 2 } });
        const qint64 delivery = Made(c.method, order);
        ASSERT_EQ(Post(c.made, delivery), QStringLiteral("true"));
        EXPECT_EQ(Delivered(order), QStringLiteral("2"));
        EXPECT_EQ(Faults(), QStringList());

        const qint64 templ = Template(delivery);
        EXPECT_EQ(Of(templ, QStringLiteral("ifnull(ddbh,''), ifnull(ddid,0)")), QStringLiteral("/0"));
        for (int i = 0; i < 3; ++i) {
            const qint64 copy = Made(QStringLiteral("makeywdj_checkinfo"), templ);
            EXPECT_EQ(Of(copy, QStringLiteral("ifnull(ddbh,''), ifnull(ddid,0)")), QStringLiteral("/0"));
            ASSERT_EQ(Post(c.made, copy), QStringLiteral("true"));
            EXPECT_EQ(Faults(), QStringList());
        }
        EXPECT_EQ(Delivered(order), QStringLiteral("2")) << "the template's documents are no deliveries of the order";

        // A template stored before, naming the order, makes documents
        // that do not name it either.
        Exec(Db, QStringLiteral("update maincheck set ddbh=(select number from maincheck where id=?) where id=?"), { order, templ });
        const qint64 old = Made(QStringLiteral("makeywdj_checkinfo"), templ);
        ASSERT_EQ(Post(c.made, old), QStringLiteral("true"));
        EXPECT_EQ(Delivered(order), QStringLiteral("2"));
        EXPECT_EQ(Faults(), QStringList());

        // The order itself still executes: its delivery reversed, it is back to 0.
        ASSERT_EQ(Post(c.made, delivery, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Delivered(order), QStringLiteral("0"));
        EXPECT_EQ(Faults(), QStringList());
    }
}

// A template of an order executed in part makes a new order that starts
// with nothing delivered, and can be deleted.
TEST_F(OrderLinksOverWire, AnOrderFromATemplateStartsWithNothingDelivered)
{
    const qint64 order = Order(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } }, { { G(1, 5, 40), 2 } });
    ASSERT_EQ(Post(QStringLiteral("批发单"), Made(QStringLiteral("makexsd_checkinfo"), order)), QStringLiteral("true"));
    ASSERT_EQ(Delivered(order), QStringLiteral("2"));

    const qint64 templ = Template(order);
    EXPECT_EQ(Row(QStringLiteral("select sfnumberhj from detailcheck where checkid=?"), { templ }), QStringLiteral("0"));
    const qint64 copy = Made(QStringLiteral("makeywdj_checkinfo"), templ);
    EXPECT_EQ(Of(copy, QStringLiteral("djtype")), QStringLiteral("销售订单"));
    EXPECT_EQ(Delivered(copy), QStringLiteral("0"));
    EXPECT_EQ(m_client->call(QStringLiteral("writecheckinfo"),
                  { QStringLiteral("销售订单录入"), QStringLiteral("删除"), QString::number(copy), QString(), QString(), QStringLiteral("false"),
                      QStringLiteral("false") }),
        QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("2"));
}

// Two lines of one goods at different prices, each delivered in full by a
// document made from the order: each counted on its own line, also after
// the delivery was saved again in its window, and each taken back by the
// reversal.
TEST_F(OrderLinksOverWire, EachLineOfOneGoodsCountsItsOwnDelivery)
{
    const qint64 order = Order(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } },
        { { G(1, 3, 150), 3 }, { G(1, 2, 140), 2 } });
    const qint64 sale = Made(QStringLiteral("makexsd_checkinfo"), order);
    // The clerk opens the draft and saves it again, the lines in another order.
    ASSERT_EQ(Modify(QStringLiteral("批发单"), sale, { { "customerid", "1" }, { "chstoreid", "1" }, { "cjmoney", "730" } },
                  { { G(1, 2, 140), 0 }, { G(1, 3, 150), 0 } }),
        QString::number(sale));
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("3 2"));
    EXPECT_EQ(Faults(), QStringList());
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0 0"));
    EXPECT_EQ(Faults(), QStringList());

    // A sale typed by hand naming the order's number fills the lines in turn.
    const QString number = Of(order, QStringLiteral("number"));
    const qint64 typed = Saved(QStringLiteral("批发单"),
        { { "customerid", "1" }, { "chstoreid", "1" }, { "cjmoney", "600" }, { "sfmoney", "0" }, { "ddbh", number } }, { G(1, 4, 150) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), typed), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("3 1")) << "the first line that waits takes what it owes, the next the rest";
    EXPECT_EQ(Row(QStringLiteral("select number, je from detailcheck where checkid=? order by id"), { typed }), QStringLiteral("3/450 1/150"));
    ASSERT_EQ(Post(QStringLiteral("批发单"), typed, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0 0"));
    EXPECT_EQ(Faults(), QStringList());
}

// An open order's number is its own; a number typed on a sale names the
// counterpart's own order, never another customer's.
TEST_F(OrderLinksOverWire, AnOrderIsFoundByItsIdentity)
{
    const qint64 sales = Order(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } }, { { G(1, 5, 40), 0 } });
    const QString number = Of(sales, QStringLiteral("number"));
    const QString taken = QStringLiteral("已存在编号为【") + number + QStringLiteral("】的未执行订单，请重新输入单据编号。");
    auto add = [&](const QString& type, const Items& header) { return AddNumbered(type, header, { G(1, 2, 40) }); };
    EXPECT_EQ(add(QStringLiteral("零售订单"), { { "customerid", "5" }, { "chstoreid", "1" }, { "number", number } }), taken);
    EXPECT_EQ(add(QStringLiteral("进货订单"), { { "customerid", "3" }, { "jhstoreid", "1" }, { "number", number } }), taken);
    // Saved again under the number of another open order: refused too.
    const qint64 retail = Order(QStringLiteral("零售订单"), { { "customerid", "5" }, { "chstoreid", "1" } }, { { G(1, 2, 40), 2 } });
    EXPECT_EQ(Modify(QStringLiteral("零售订单"), retail, { { "customerid", "5" }, { "chstoreid", "1" }, { "number", number } }, { { G(1, 2, 40), 2 } }),
        taken);

    // A retail order that came under the same number another way (an
    // older set, the document number corrected): its delivery is its own.
    Exec(Db, QStringLiteral("update maincheck set number=? where id=?"), { number, retail });
    ASSERT_EQ(Post(QStringLiteral("零售单"), Made(QStringLiteral("makexsd_checkinfo"), retail)), QStringLiteral("true"));
    EXPECT_EQ(Delivered(retail), QStringLiteral("2"));
    EXPECT_EQ(Delivered(sales), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());

    // A sale typed for W2 naming W's order number executes no order.
    const qint64 other = Saved(QStringLiteral("批发单"),
        { { "customerid", "2" }, { "chstoreid", "1" }, { "cjmoney", "40" }, { "sfmoney", "0" }, { "ddbh", number } }, { G(1, 1, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), other), QStringLiteral("true"));
    EXPECT_EQ(Delivered(sales), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());
    // W's own sale naming it executes it.
    const qint64 own = Saved(QStringLiteral("批发单"),
        { { "customerid", "1" }, { "chstoreid", "1" }, { "cjmoney", "40" }, { "sfmoney", "0" }, { "ddbh", number } }, { G(1, 1, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), own), QStringLiteral("true"));
    EXPECT_EQ(Delivered(sales), QStringLiteral("1"));
    EXPECT_EQ(Of(own, QStringLiteral("ddid")), QString::number(sales));
    EXPECT_EQ(Faults(), QStringList());
}

// An order executed in part renumbered by 修改 or by a correction of the
// number, its delivery renumbered too, and a new order given the old
// number: the delivery's reversal takes back from its own order.
TEST_F(OrderLinksOverWire, ADeliveryStaysWithItsOrderWhateverTheirNumbers)
{
    for (const bool byWindow : { true, false }) {
        SCOPED_TRACE(byWindow ? "修改" : "修改单据编号");
        const Items header { { "customerid", "1" }, { "chstoreid", "1" } };
        const qint64 order = Order(QStringLiteral("销售订单"), header, { { G(1, 5, 40), 2 } });
        const QString old = Of(order, QStringLiteral("number"));
        const qint64 sale = Made(QStringLiteral("makexsd_checkinfo"), order);
        ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
        ASSERT_EQ(Delivered(order), QStringLiteral("2"));

        const QString renumbered = old + QStringLiteral("X");
        if (byWindow) {
            ASSERT_EQ(Modify(QStringLiteral("销售订单"), order, header + Items { { "number", renumbered } }, { { G(1, 5, 40), 0 } }),
                QString::number(order));
            EXPECT_EQ(Of(sale, QStringLiteral("ddbh")), renumbered) << "the delivery shows its order's number";
        } else {
            Exec(Db, QStringLiteral("update maincheck set number=? where id=?"), { renumbered, order });
        }
        Exec(Db, QStringLiteral("update maincheck set number=number||'Y' where id=?"), { sale });
        EXPECT_EQ(Delivered(order), QStringLiteral("2")) << "saved again, the order keeps what was delivered";
        const qint64 fresh = AddNumbered(QStringLiteral("销售订单"), header + Items { { "number", old } }, { G(1, 4, 40) }).toLongLong();
        ASSERT_GT(fresh, 0) << "the old number is free again";

        ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Delivered(order), QStringLiteral("0"));
        EXPECT_EQ(Delivered(fresh), QStringLiteral("0"));
        EXPECT_EQ(Faults(), QStringList());
    }
}

// An order executed in part: its goods and quantities do not go below what
// was executed; above it, or with lines added, it is saved and keeps what
// was delivered on each line.
TEST_F(OrderLinksOverWire, AnExecutedOrderKeepsWhatWasExecuted)
{
    const Items header { { "customerid", "1" }, { "chstoreid", "1" } };
    const qint64 order = Order(QStringLiteral("销售订单"), header, { { G(1, 5, 40), 2 }, { G(2, 3, 50), 0 } });
    const qint64 sale = Made(QStringLiteral("makexsd_checkinfo"), order);
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const QStringList before = BooksButOrders();
    const struct {
        const char* what;
        QList<QPair<Items, double>> lines;
        QString reply; // "" the order's id
        QString delivered;
    } cases[] = {
        { "quantity below what was executed", { { G(1, 1, 40), 0 }, { G(2, 3, 50), 0 } },
            QStringLiteral("订单中的【镜架A】的数量不能小于已执行数量2。"), QStringLiteral("2 0") },
        { "executed goods changed", { { G(2, 5, 40), 0 }, { G(2, 3, 50), 0 } },
            QStringLiteral("订单中的【镜架A】已执行2，不能删除或改为别的商品。"), QStringLiteral("2 0") },
        { "executed line deleted", { { G(2, 3, 50), 0 } }, QStringLiteral("订单中的【镜架A】已执行2，不能删除或改为别的商品。"),
            QStringLiteral("2 0") },
        { "quantity down to what was executed, a line added before it", { { G(2, 1, 50), 0 }, { G(1, 2, 40), 0 }, { G(2, 3, 50), 0 } },
            QString(), QStringLiteral("0 2 0") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reply = Modify(QStringLiteral("销售订单"), order, header, c.lines);
        EXPECT_EQ(reply, c.reply.isEmpty() ? QString::number(order) : c.reply);
        EXPECT_EQ(Delivered(order), c.delivered);
    }
    EXPECT_EQ(BooksButOrders(), before) << "stock, subjects and balances as they were";
    // The delivery's reversal takes back from the line it was made from.
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0 0 0"));
    EXPECT_EQ(Faults(), QStringList());
}

// A set from before deliveries named their order by id: its deliveries get
// the links the audits counted on when the set is opened, so that their
// reversals take back what was counted; a draft whose number two orders
// share goes to its own counterpart's open order; templates name none.
TEST_F(OrderLinksOverWire, AnOlderSetsDeliveriesAreLinkedAsTheyWereCounted)
{
    // What the audits of before left: a delivery of both lines of one goods
    // counted on the first; a sale for W2 counted on W's order of its number.
    const qint64 o1 = Order(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } }, { { G(1, 3, 150), 3 }, { G(1, 2, 140), 2 } });
    const qint64 d1 = Made(QStringLiteral("makexsd_checkinfo"), o1);
    ASSERT_EQ(Post(QStringLiteral("批发单"), d1), QStringLiteral("true"));
    const qint64 o2 = Order(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } }, { { G(1, 5, 40), 0 } });
    const QString n2 = Of(o2, QStringLiteral("number"));
    const qint64 d2 = Saved(QStringLiteral("批发单"), { { "customerid", "2" }, { "chstoreid", "1" }, { "cjmoney", "40" }, { "sfmoney", "0" } }, { G(1, 1, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), d2), QStringLiteral("true"));
    const qint64 o3 = Order(QStringLiteral("销售订单"), { { "customerid", "2" }, { "chstoreid", "1" } }, { { G(1, 5, 40), 0 } });
    const qint64 d3 = Saved(QStringLiteral("批发单"), { { "customerid", "2" }, { "chstoreid", "1" }, { "cjmoney", "40" }, { "sfmoney", "0" } }, { G(1, 1, 40) });
    const qint64 templ = Template(d1);
    Exec(Db, QStringLiteral("update detailcheck set sfnumberhj=case when id=(select min(id) from detailcheck where checkid=?) then 5 else 0 end "
                            "where checkid=?"),
        { o1, o1 });
    Exec(Db, QStringLiteral("update detailcheck set sfnumberhj=1 where checkid=?"), { o2 });
    Exec(Db, QStringLiteral("update maincheck set number=? where id=?"), { n2, o3 });
    Exec(Db, QStringLiteral("update maincheck set ddbh=? where id in (?, ?)"), { n2, d2, d3 });
    Exec(Db, QStringLiteral("update maincheck set ddbh=(select number from maincheck where id=?) where id=?"), { o1, templ });
    Exec(Db, QStringLiteral("drop index maincheck_ddid"));
    Exec(Db, QStringLiteral("alter table maincheck drop column ddid"));
    Exec(Db, QStringLiteral("alter table detailcheck drop column ddhid"));

    m_client = LoggedIn(); // the set is opened again
    EXPECT_EQ(Row(QStringLiteral("select ifnull(ddid,0) from maincheck where id in (?, ?, ?) order by id"), { d1, d2, d3 }),
        QStringLiteral("%1 %2 %3").arg(o1).arg(o2).arg(o3));
    EXPECT_EQ(Of(templ, QStringLiteral("ifnull(ddbh,'')")), QString());

    ASSERT_EQ(Post(QStringLiteral("批发单"), d1, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(o1), QStringLiteral("0 0"));
    ASSERT_EQ(Post(QStringLiteral("批发单"), d2, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(o2), QStringLiteral("0"));
    ASSERT_EQ(Post(QStringLiteral("批发单"), d3), QStringLiteral("true"));
    EXPECT_EQ(Delivered(o3), QStringLiteral("1"));
    EXPECT_EQ(Delivered(o2), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());
}

// A delivery of goods the order did not have counts on no line; extended
// with that goods afterwards, the order keeps its new line at 0 when the
// delivery is reversed.
TEST_F(OrderLinksOverWire, AReversalTakesBackOnlyWhereItsAuditCounted)
{
    const Items header { { "customerid", "1" }, { "chstoreid", "1" } };
    const qint64 order = Order(QStringLiteral("销售订单"), header, { { G(1, 5, 40), 0 } });
    const QString number = Of(order, QStringLiteral("number"));
    const qint64 sale = Saved(QStringLiteral("批发单"),
        { { "customerid", "1" }, { "chstoreid", "1" }, { "cjmoney", "50" }, { "sfmoney", "0" }, { "ddbh", number } }, { G(2, 1, 50) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0"));
    ASSERT_EQ(Modify(QStringLiteral("销售订单"), order, header, { { G(1, 5, 40), 0 }, { G(2, 3, 50), 0 } }), QString::number(order));
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0 0"));
    EXPECT_EQ(Faults(), QStringList());
}

// Order lines (3 @100, 1 @150) of one goods; the clerk raises the first
// line of the delivery made from it to 150 before the audit: each line
// still counts on its own order line, and the order can be saved again.
TEST_F(OrderLinksOverWire, APriceChangedOnADeliveryLineKeepsItsLink)
{
    const Items header { { "customerid", "1" }, { "chstoreid", "1" } };
    const qint64 order = Order(QStringLiteral("销售订单"), header, { { G(1, 3, 100), 3 }, { G(1, 1, 150), 1 } });
    const qint64 sale = Made(QStringLiteral("makexsd_checkinfo"), order);
    ASSERT_EQ(Modify(QStringLiteral("批发单"), sale, header + Items { { "cjmoney", "600" }, { "sfmoney", "0" } }, { { G(1, 3, 150), 0 }, { G(1, 1, 150), 0 } }),
        QString::number(sale));
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("3 1"));
    EXPECT_EQ(Faults(), QStringList());
    EXPECT_EQ(Modify(QStringLiteral("销售订单"), order, header, { { G(1, 3, 100), 0 }, { G(1, 1, 150), 0 } }), QString::number(order));
    EXPECT_EQ(Delivered(order), QStringLiteral("3 1"));
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0 0"));
    EXPECT_EQ(Faults(), QStringList());
}

// A purchase of 8 + 8 made by hand against a 进货订单 of 16, audited
// before deliveries named their orders: the set opened again learns its
// link, and the purchase's reversal gives the order back its 16.
TEST_F(OrderLinksOverWire, AnOlderSetsPurchasesAreLinkedToo)
{
    const qint64 order = Order(QStringLiteral("进货订单"), { { "customerid", "3" }, { "jhstoreid", "1" } }, { { G(1, 16, 30), 0 } });
    const QString number = Of(order, QStringLiteral("number"));
    const qint64 purchase = Saved(QStringLiteral("进货单"),
        { { "customerid", "3" }, { "jhstoreid", "1" }, { "cjmoney", "480" }, { "sfmoney", "0" }, { "ddbh", number } }, { G(1, 8, 30), G(1, 8, 30) });
    ASSERT_EQ(Post(QStringLiteral("进货单"), purchase), QStringLiteral("true"));
    ASSERT_EQ(Delivered(order), QStringLiteral("16"));
    Exec(Db, QStringLiteral("drop index maincheck_ddid"));
    Exec(Db, QStringLiteral("alter table maincheck drop column ddid"));
    Exec(Db, QStringLiteral("alter table detailcheck drop column ddhid"));

    m_client = LoggedIn(); // the set is opened again
    EXPECT_EQ(Of(purchase, QStringLiteral("ifnull(ddid,0)")), QString::number(order));
    ASSERT_EQ(Post(QStringLiteral("进货单"), purchase, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Delivered(order), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());
}
