// Documents made from orders and templates, audited over the wire without
// being opened (as 全部审核 audits the drafts): each books what opening it
// would, the prepayment of an order is not paid again by its deliveries, a
// template does not carry what its source received, and an order that a
// sale executed in part stays with its number.
#include "shopwirefixture.h"

namespace {

class MadeDocumentsOverWire : public ShopOverWire {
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
    void TakeNow(qint64 order, double taken)
    {
        Exec(Db, QStringLiteral("update detailcheck set sfnumber=? where checkid=?"), { taken, order });
    }
    // The rows of a document's journal on the discount subjects.
    static QString Discounts(qint64 doc)
    {
        return Row(QStringLiteral("select count(*) from subchange j join subject s on s.id=j.subjectid where j.checkid=? and s.name in "
                                  "('销售打折亏损', '进货打折收入')"),
            { doc });
    }
};

} // namespace

TEST_F(MadeDocumentsOverWire, AConvertedDocumentCarriesItsLinesTotal)
{
    const struct {
        const char* what;
        QString order, made, method;
        Items header;
        QPair<Items, double> line;
        int counterpart;
        QString total;   // cjmoney/sfmoney of the document made
        QString balance; // the counterpart's ysmoney/yfmoney after its audit
    } cases[] = {
        { "wholesale from a sales order, 3 of 5 at 40 less 20%", QStringLiteral("销售订单"), QStringLiteral("批发单"),
            QStringLiteral("makexsd_checkinfo"), { { "customerid", "1" }, { "chstoreid", "1" } }, { G(1, 5, 40, 0.8), 3 }, 1,
            QStringLiteral("96/0"), QStringLiteral("96/0") },
        { "retail from a retail order, 2 lenses at 50", QStringLiteral("零售订单"), QStringLiteral("零售单"), QStringLiteral("makexsd_checkinfo"),
            { { "customerid", "5" }, { "chstoreid", "1" } }, { G(2, 2, 50), 2 }, 5, QStringLiteral("100/0"), QStringLiteral("100/0") },
        { "purchase from an order prepaid 30, 3 lenses at 20", QStringLiteral("进货订单"), QStringLiteral("进货单"),
            QStringLiteral("makejhd_checkinfo"),
            { { "customerid", "4" }, { "jhstoreid", "1" }, { "sfmoney", "30" }, { "subjectid", "1" } }, { G(2, 3, 20), 3 }, 4,
            QStringLiteral("60/0"), QStringLiteral("0/60") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 order = Order(c.order, c.header, { c.line });
        const QString made = Call(c.method, { QString::number(order) });
        ASSERT_GT(made.toLongLong(), 0) << made.toStdString();
        const qint64 doc = made.toLongLong();
        EXPECT_EQ(Of(doc, QStringLiteral("djtype")), c.made);
        EXPECT_EQ(Of(doc, QStringLiteral("cjmoney, sfmoney")), c.total);
        EXPECT_EQ(Of(doc, QStringLiteral("cjmoney")), Row(QStringLiteral("select total(je) from detailcheck where checkid=?"), { doc }));

        ASSERT_EQ(Post(c.made, doc), QStringLiteral("true"));
        EXPECT_EQ(Balance(c.counterpart), c.balance);
        EXPECT_EQ(Discounts(doc), QStringLiteral("0"));
        EXPECT_EQ(Faults(), QStringList());

        ASSERT_EQ(Post(c.made, doc, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Balance(c.counterpart), QStringLiteral("0/0"));
        EXPECT_EQ(Faults(), QStringList());
    }
}

TEST_F(MadeDocumentsOverWire, ADeliveryFromAPrepaidOrderDoesNotPayAgain)
{
    // PO-24: 10 frames at 50 from SUP, 100 prepaid in cash.
    const qint64 order = Order(QStringLiteral("进货订单"),
        { { "customerid", "3" }, { "jhstoreid", "1" }, { "sfmoney", "100" }, { "subjectid", "1" }, { "cjmoney", "500" } }, { { G(1, 10, 50), 0 } });
    const struct {
        double taken;
        QString supplier; // SUP's ysmoney/yfmoney after the delivery
        QString received; // of the order line
    } deliveries[] = { { 4, QStringLiteral("0/200"), QStringLiteral("4") }, { 6, QStringLiteral("0/500"), QStringLiteral("10") } };
    QList<qint64> made;
    for (const auto& d : deliveries) {
        SCOPED_TRACE(d.taken);
        TakeNow(order, d.taken);
        const QString doc = Call(QStringLiteral("makejhd_checkinfo"), { QString::number(order) });
        ASSERT_GT(doc.toLongLong(), 0) << doc.toStdString();
        made << doc.toLongLong();
        EXPECT_EQ(Of(made.last(), QStringLiteral("sfmoney, description")), QStringLiteral("0/订货时已预付100元。"));
        ASSERT_EQ(Post(QStringLiteral("进货单"), made.last()), QStringLiteral("true"));
        EXPECT_EQ(Balance(3), d.supplier);
        EXPECT_EQ(Row(QStringLiteral("select ljmoney from subject where name='现金'")), QStringLiteral("0"));
        EXPECT_EQ(Row(QStringLiteral("select sfnumberhj from detailcheck where checkid=?"), { order }), d.received);
        EXPECT_EQ(Faults(), QStringList());
    }
    // Reversed in turn, the supplier is owed what stands.
    ASSERT_EQ(Post(QStringLiteral("进货单"), made.at(1), QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Balance(3), QStringLiteral("0/200"));
    EXPECT_EQ(Faults(), QStringList());
    ASSERT_EQ(Post(QStringLiteral("进货单"), made.at(0), QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Balance(3), QStringLiteral("0/0"));
    EXPECT_EQ(Row(QStringLiteral("select sfnumberhj from detailcheck where checkid=?"), { order }), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());
}

TEST_F(MadeDocumentsOverWire, ADocumentFromATemplateStartsWithNothingReceived)
{
    // A sale of 200 to W, 120 of it received.
    const qint64 sale = Saved(QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "200" }, { "sfmoney", "0" } },
        { G(1, 5, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "1" }, { "ysdjid", QString::number(sale) } }, { M(1, 120) });
    ASSERT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    EXPECT_EQ(Of(sale, QStringLiteral("skje")), QStringLiteral("120"));

    ASSERT_EQ(Call(QStringLiteral("makemb_query"), { QString::number(sale) }), QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。"));
    const qint64 templ = Row(QStringLiteral("select max(id) from maincheck where djtype='批发单模板'")).toLongLong();
    EXPECT_EQ(Of(templ, QStringLiteral("cjmoney, skje")), QStringLiteral("200/0"));
    // A template stored before keeps what its source received: the
    // document made from it does not.
    Exec(Db, QStringLiteral("update maincheck set skje=120 where id=?"), { templ });
    const QString made = Call(QStringLiteral("makeywdj_checkinfo"), { QString::number(templ) });
    ASSERT_GT(made.toLongLong(), 0) << made.toStdString();
    EXPECT_EQ(Of(made.toLongLong(), QStringLiteral("djtype, cjmoney, skje")), QStringLiteral("批发单/200/0"));

    ASSERT_EQ(Post(QStringLiteral("批发单"), made.toLongLong()), QStringLiteral("true"));
    EXPECT_EQ(Of(made.toLongLong(), QStringLiteral("cjmoney - skje")), QStringLiteral("200"));
    EXPECT_EQ(Balance(1), QStringLiteral("280/0"));
    EXPECT_EQ(Faults(), QStringList());
}

TEST_F(MadeDocumentsOverWire, AnOrderExecutedInPartIsNotDeleted)
{
    // SO-9: 5 frames for W; a sale executes 1 of it.
    const qint64 order = Order(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } }, { { G(1, 5, 40), 0 } });
    const QString number = Of(order, QStringLiteral("number"));
    const qint64 sale = Saved(QStringLiteral("批发单"),
        { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "40" }, { "sfmoney", "0" }, { "ddbh", number } }, { G(1, 1, 40) });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select sfnumberhj from detailcheck where checkid=?"), { order }), QStringLiteral("1"));

    const auto remove = [this](qint64 doc) {
        return m_client->call(QStringLiteral("writecheckinfo"),
            { QStringLiteral("销售订单录入"), QStringLiteral("删除"), QString::number(doc), QString(), QString(), QStringLiteral("false"),
                QStringLiteral("false") });
    };
    const QStringList before = Books();
    EXPECT_EQ(remove(order), QStringLiteral("对不起，此单据已经执行，不允许删除。"));
    EXPECT_EQ(Of(order, QStringLiteral("number")), number);
    EXPECT_EQ(Books(), before);

    // Another order under the same number (an open order's number is its
    // own: given here as an older set may hold it) is untouched by the
    // sale's reversal.
    const QString other = m_client->call(QStringLiteral("writecheckinfo"),
        { QStringLiteral("销售订单录入"), QStringLiteral("添加"), QString(),
            Text(Header(QStringLiteral("销售订单"), { { "customerid", "1" }, { "chstoreid", "1" } })), Text(G(1, 4, 40)),
            QStringLiteral("true"), QStringLiteral("false") });
    ASSERT_GT(other.toLongLong(), 0) << other.toStdString();
    Exec(Db, QStringLiteral("update maincheck set number=? where id=?"), { number, other.toLongLong() });
    ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select sfnumberhj from detailcheck where checkid=?"), { order }), QStringLiteral("0"));
    EXPECT_EQ(Row(QStringLiteral("select ifnull(sfnumberhj,0) from detailcheck where checkid=?"), { other }), QStringLiteral("0"));
    EXPECT_EQ(Faults(), QStringList());

    // Executed no longer, the order can go.
    EXPECT_EQ(remove(order), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck where id=?"), { order }), QStringLiteral("0"));
}
