// The staff figures count what a sale brought in: a sale below the target
// earns no commission, and a discount the salesperson gave on the whole
// document is taken off both the commission's base and the profit, as the
// books post it.
#include "computedfixture.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class StaffFigures : public ComputedFixture {
protected:
    std::unique_ptr<TFquery> Open(const char* report)
    {
        auto w = std::make_unique<TFquery>();
        w->ReportName = S(report);
        w->show();
        Type(*w, "起始日期", QStringLiteral("2024-01-01"));
        Type(*w, "终止日期", QStringLiteral("2024-12-31"));
        return w;
    }
    qint64 Sale(int agent, double dealt, const QList<QVariantMap>& lines)
    {
        return Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash }, { "cjmoney", dealt }, { "sfmoney", dealt }, { "agentid", agent } },
                    lines);
    }
};

} // namespace

TEST_F(StaffFigures, CommissionIsOnWhatTheSaleBroughtInAndNeverBelowNothing)
{
    Captured boxes;
    Sale(1, 160, { Line(1, 2, 100) }); // 张三: 200 on the lines, 160 taken
    Sale(1, 500, { Line(2, 5, 100) });
    Sale(2, 300, { Line(2, 3, 100) }); // 李四: below the target
    auto w = Open("职员提成查询");
    for (const char* t : { "零售单", "批发单", "销售退货单", "借转销售单" })
        Tick(*w, t, true);
    Type(*w, "提成计算公式：（营业员销售额－任务额", QStringLiteral("500"));
    Type(*w, "）*提成比例(%)", QStringLiteral("10"));
    w->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const int zhang = RowOf(*w, "职员名称", S("张三")), li = RowOf(*w, "职员名称", S("李四"));
    ASSERT_GT(zhang, 0);
    ASSERT_GT(li, 0);
    EXPECT_NEAR(Num(*w, "销售金额", zhang), 660, 0.001);
    EXPECT_NEAR(Num(*w, "提成", zhang), 16, 0.001) << "(660 − 500) × 10 %";
    EXPECT_NEAR(Num(*w, "销售金额", li), 300, 0.001);
    EXPECT_NEAR(Num(*w, "提成", li), 0, 0.001) << "a sale below the target earns nothing";
    bool found = false;
    for (const QString& p : Panels(w->StatusBar1))
        if (p.trimmed().startsWith(S("提成合计："))) {
            EXPECT_EQ(p.trimmed(), S("提成合计：16")) << p.toStdString();
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(StaffFigures, ProfitIsWhatTheSaleEarnedAfterItsDiscount)
{
    Captured boxes;
    const qint64 sale = Sale(1, 160, { Line(1, 2, 100) });
    const double cost = Db(QStringLiteral("select total(ckmoney) from detailcheck where checkid=%1").arg(sale));
    ASSERT_GT(cost, 0);
    // The books: revenue 200, a discount loss of 40.
    EXPECT_NEAR(Db(S("select total(je) from detailcheck where checkid=%1").arg(sale)) - 160, 40, 0.001);
    auto w = Open("职员销售统计");
    w->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const int zhang = RowOf(*w, "职员名称", S("张三"));
    ASSERT_GT(zhang, 0);
    EXPECT_NEAR(Num(*w, "销售收入", zhang), 160, 0.01);
    EXPECT_NEAR(Num(*w, "销售毛利", zhang), 160 - cost, 0.01);
    EXPECT_NEAR(Num(*w, "本期创利", zhang), 160 - cost, 0.01);
}

// What the customer paid from a stored-value card is no discount: a sale of
// 920 paid 400 by card (the books take the card's part off the deal amount)
// counts 920 for its salesperson, as paid in cash; the salesperson's own
// discount on another sale still lowers the figures.
TEST_F(StaffFigures, ACardPaymentCountsAsWhatTheCustomerPaid)
{
    Captured boxes;
    const qint64 byCard = Sale(1, 520, { Line(1, 2, 460) });
    Exec(QStringLiteral("insert into card (id, number, ljmoney) values (1, 'K1', 600)"));
    Exec(QStringLiteral("insert into cardinout (id, cardid, rq, jsmoney, checkid) values (1, 1, '2024-03-01', 400, %1)").arg(byCard));
    const qint64 inCash = Sale(2, 920, { Line(1, 2, 460) });
    Sale(2, 80, { Line(2, 1, 100) }); // 李四 gave 20 off
    const double cardCost = Db(QStringLiteral("select total(ckmoney) from detailcheck where checkid=%1").arg(byCard));
    const double cashCost = Db(QStringLiteral("select total(ckmoney) from detailcheck where checkid=%1").arg(inCash));

    auto commission = Open("职员提成查询");
    for (const char* t : { "零售单", "批发单", "销售退货单", "借转销售单" })
        Tick(*commission, t, true);
    Type(*commission, "提成计算公式：（营业员销售额－任务额", QStringLiteral("0"));
    Type(*commission, "）*提成比例(%)", QStringLiteral("10"));
    commission->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const int zhang = RowOf(*commission, "职员名称", S("张三")), li = RowOf(*commission, "职员名称", S("李四"));
    ASSERT_GT(zhang, 0);
    ASSERT_GT(li, 0);
    EXPECT_NEAR(Num(*commission, "销售金额", zhang), 920, 0.001);
    EXPECT_NEAR(Num(*commission, "提成", zhang), 92, 0.001);
    EXPECT_NEAR(Num(*commission, "销售金额", li), 1000, 0.001) << "920 in cash and 80 after the discount";

    auto statistics = Open("职员销售统计");
    statistics->SpeedButton1Click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const int zhangRow = RowOf(*statistics, "职员名称", S("张三"));
    ASSERT_GT(zhangRow, 0);
    EXPECT_NEAR(Num(*statistics, "销售收入", zhangRow), 920, 0.01);
    EXPECT_NEAR(Num(*statistics, "销售毛利", zhangRow), 920 - cardCost, 0.01);
    ASSERT_NEAR(cardCost, cashCost, 0.01);
}
