// Orders in the real report window against a real server: a template made
// in 经营历程查询 from a delivery of an order, and the documents made from
// it, leave the order's figures in 销售订单统计 as the delivery left them;
// an order of two lines of one goods at two prices, shipped in full, owes
// nothing there. The journal is checked after every posting.
#include "reportfixture.h"

#include "reports/framework/reportactions.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class OrderTemplatesReport : public ReportActionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportActionFixture::SetUp());
        m_document = FindWindowOpener(QStringLiteral("TFwcheck"));
        RegisterWindowOpener(QStringLiteral("TFwcheck"), [](WindowFields&) {});
        Exec(QStringLiteral("update storegoods set kcnumber=40, kcmoney=2400 where id=1"));
    }
    void TearDown() override
    {
        RegisterWindowOpener(QStringLiteral("TFwcheck"), m_document);
        ReportActionFixture::TearDown();
    }
    // A sales order of customer 1 numbered number, its lines (quantity,
    // price, quantity to ship now) of the frame.
    qint64 SalesOrder(const QString& number, const QList<std::tuple<double, double, double>>& lines)
    {
        const qint64 id = Insert("maincheck", { { "djtype", S("销售订单") }, { "rq", QStringLiteral("2024-03-01") }, { "ifcheck", QStringLiteral("false") },
                                                { "ifrollback", QStringLiteral("false") }, { "chstoreid", 1 }, { "customerid", 1 },
                                                { "runner", QStringLiteral("超级用户") }, { "number", number } });
        for (const auto& [n, p, now] : lines)
            Insert("detailcheck", { { "checkid", id }, { "goodsid", 1 }, { "number", n }, { "price", p }, { "je", n * p }, { "zk", 1 }, { "sfnumber", now } });
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        return id;
    }
    // Makes a document by the server method from source and audits it.
    qint64 MadeAndAudited(const char* method, qint64 source, const QString& type)
    {
        const QString made = m_module->Call(QLatin1String(method), { QString::number(source) });
        EXPECT_GT(made.toLongLong(), 0) << made.toStdString();
        EXPECT_EQ(m_module->Call(QStringLiteral("shcheck"), { type, made, QStringLiteral("审核"), QStringLiteral("yes") }), QStringLiteral("true"));
        EXPECT_EQ(JournalFaults(), QStringList());
        return made.toLongLong();
    }
    void Open(TFquery& w, const char* report)
    {
        w.ReportName = S(report);
        w.show();
        w.SpeedButton1Click();
    }
    // 给货数量/未给货数量 of the order's rows in 销售订单统计.
    QStringList OrderRows(const QString& number)
    {
        TFquery w;
        Open(w, "销售订单统计");
        const QStringList numbers = Column(w, "订单编号");
        QStringList rows;
        for (int i = 0; i < numbers.size(); ++i)
            if (numbers.at(i) == number)
                rows << At(w, "给货数量", i + 1) + QLatin1Char('/') + At(w, "未给货数量", i + 1);
        return rows;
    }

private:
    WindowOpener m_document;
};

} // namespace

TEST_F(OrderTemplatesReport, ATemplateMadeFromADeliveryLeavesTheOrderAsItWas)
{
    const qint64 order = SalesOrder(QStringLiteral("SO-1"), { { 5, 150, 2 } });
    const qint64 sale = MadeAndAudited("makexsd_checkinfo", order, S("批发单"));
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(order)); // 标记为已执行
    ASSERT_EQ(OrderRows(QStringLiteral("SO-1")), QStringList { QStringLiteral("2/3") });

    {
        Captured boxes;
        TFquery history;
        Open(history, "经营历程查询");
        int row = 0;
        for (int r = 1; r < history.Grid().RowCount(); ++r)
            if (history.Grid().Cell(0, r) == QString::number(sale))
                row = r;
        ASSERT_GT(row, 0);
        history.StringGrid1->SetRow(row);
        answers = { true };
        ReportActions::Run(QStringLiteral("MakeTemplateFromDocument"), history);
        EXPECT_EQ(boxes.shown.value(0).text, S("当前单据的业务模板已经生成，您可以到业务模板里查看。"));
    }
    const qint64 templ = One(QStringLiteral("select id from maincheck where djtype='批发单模板'")).toLongLong();
    ASSERT_GT(templ, sale);
    EXPECT_EQ(One(QStringLiteral("select ifnull(ddbh,'') || '/' || ifnull(ddid,0) from maincheck where id=%1").arg(templ)).toString(), QStringLiteral("/0"));
    for (int i = 0; i < 3; ++i)
        MadeAndAudited("makeywdj_checkinfo", templ, S("批发单"));
    EXPECT_EQ(OrderRows(QStringLiteral("SO-1")), QStringList { QStringLiteral("2/3") }) << "3 frames still owed";
}

TEST_F(OrderTemplatesReport, TwoLinesOfOneGoodsShippedInFullOweNothing)
{
    const qint64 order = SalesOrder(QStringLiteral("SO-2"), { { 3, 150, 3 }, { 2, 140, 2 } });
    const qint64 sale = MadeAndAudited("makexsd_checkinfo", order, S("批发单"));
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(order));
    EXPECT_EQ(OrderRows(QStringLiteral("SO-2")), QStringList());
    EXPECT_EQ(One(QStringLiteral("select group_concat(sfnumberhj, ',') from (select sfnumberhj from detailcheck where checkid=%1 order by id)").arg(order))
                  .toString(),
        QStringLiteral("3.0,2.0"));
    // The delivery reversed, both lines are owed again.
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { S("批发单"), QString::number(sale), S("反冲"), QStringLiteral("yes") }), QStringLiteral("true"));
    EXPECT_EQ(JournalFaults(), QStringList());
    EXPECT_EQ(OrderRows(QStringLiteral("SO-2")), (QStringList { QStringLiteral("0/3"), QStringLiteral("0/2") }));
}
