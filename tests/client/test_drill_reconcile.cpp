// 应收对帐 and 应付对帐 against a real server: after documents of every
// receivable and payable type, reversals included, each partner's closing
// balance over all time is its own balance; a start date moves the earlier
// documents into the balance brought forward.
#include "drillfixture.h"

#include "reports/computed/reconcile.h"


namespace {

// Decodes a narrow literal as UTF-8 so the Chinese names compare equal to the QStrings under test.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives every test a receivable partner 2 (opening 50, limit 1000) and a payable partner 3
// (opening 20). Their current balances start equal to the openings.
class Reconciliation : public DrillFixture {
protected:
    void SetUp() override
    {
        // Stops before the inserts when the base setup failed.
        ASSERT_NO_FATAL_FAILURE(DrillFixture::SetUp());
        Exec(QStringLiteral("insert into customer (id, number, name, class, qcysmoney, ysmoney, ysuplimit, qcyfmoney, yfmoney) values "
                            "(2, 'C002', '批发甲', '/批发客户', 50, 50, 1000, 0, 0), (3, 'S001', '供货乙', '/供货商', 0, 0, 0, 20, 20)"));
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='customer'"));
    }
    // Finds a partner's row by its name in column 3 or under the 客户全名 or 供货商全名 caption. It returns
    // -1 when no row matches.
    int RowOf(TFquery& w, const QString& name)
    {
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (w.Grid().Cell(3, r) == name || At(w, "客户全名", r) == name || At(w, "供货商全名", r) == name)
                return r;
        return -1;
    }
};

} // namespace

TEST(ReconcileRules, TailAndBroughtForward)
{
    // The number filter holds a quote, and the fourth field is the spelling filter.
    const Reconcile::Filters f { S("C'1"), QString(), QString(), S("pf") };
    // The receivable tail keeps retail and wholesale customer classes. It doubles the quote in C'1
    // and wraps both filters in '%'.
    EXPECT_EQ(Reconcile::Tail(true, f), S(") left outer join detailcheck on (maincheck.id=detailcheck.checkid) where (customer.class like '/零售客户%' or "
                                          "customer.class like '/批发客户%') and customer.number like '%C''1%' and customer.spelling like '%pf%'"));
    // With no start date, rq is compared with a text that is not a date, so nothing is brought
    // forward.
    EXPECT_TRUE(Reconcile::BroughtForward(false, QString(), {}).contains(QStringLiteral("maincheck.rq='truth'")));
    EXPECT_TRUE(Reconcile::BroughtForward(false, QStringLiteral("2024-03-01"), {}).contains(QStringLiteral("maincheck.rq<'2024-03-01'")));
    // A retail document yields its amount under bqls and what was paid under bqhk. An order yields
    // nothing, and a receipt on the payable side yields bqsk.
    EXPECT_EQ(Reconcile::Amounts(true, S("零售单"), 100, 60, 0), (QHash<QString, double> { { "bqls", 100 }, { "bqhk", 60 } }));
    EXPECT_TRUE(Reconcile::Amounts(true, S("零售订单"), 100, 60, 0).isEmpty());
    EXPECT_EQ(Reconcile::Amounts(false, S("收款单"), 0, 0, 30), (QHash<QString, double> { { "bqsk", 30 } }));
}

TEST_F(Reconciliation, ClosingBalancesEqualThePartnersBalances)
{
    Captured boxes;
    // Five at 60 with 100 paid makes 300 of wholesale in February.
    Post("批发单", { { "customerid", 2 }, { "sfmoney", 100 } }, { { 2, 5, 60 } }, "2024-02-10");
    Post("零售单", { { "customerid", 2 } }, { { 2, 1, 80 } }, "2024-03-01");
    Post("销售退货单", { { "customerid", 2 }, { "sfmoney", 20 } }, { { 2, -1, 60 } }, "2024-03-02");
    Post("收款单", { { "customerid", 2 } }, { { 0, 1, 100, m_cash } }, "2024-03-05");
    Post("付款单", { { "customerid", 2 } }, { { 0, 1, 10, m_cash } }, "2024-03-06");
    // A receivable raised against an income, as its lines name income subjects.
    const qint64 income = One(QStringLiteral("select id from subject where name='销售收入'")).toLongLong();
    Post("应收款增加单", { { "customerid", 2 } }, { { 0, 1, 30, income } }, "2024-03-06");
    Post("应收款减少单", { { "customerid", 2 } }, { { 0, 1, 15, m_cash } }, "2024-03-06");
    // The trailing true marks this wholesale as the reversed one. The expected 本期批发 leaves it out.
    Post("批发单", { { "customerid", 2 }, { "sfmoney", 0 } }, { { 2, 2, 60 } }, "2024-03-07", true);
    // Two documents alike: both count.
    Post("批发单", { { "customerid", 2 }, { "sfmoney", 0 } }, { { 2, 1, 60 } }, "2024-03-08");
    Post("批发单", { { "customerid", 2 }, { "sfmoney", 0 } }, { { 2, 1, 60 } }, "2024-03-08");
    Post("进货单", { { "customerid", 3 }, { "sfmoney", 50 }, { "chstoreid", 0 } }, { { 1, 10, 20 } }, "2024-02-20");
    Post("进货退货单", { { "customerid", 3 }, { "sfmoney", 0 }, { "jhstoreid", 0 }, { "cjmoney", 40 } }, { { 1, -2, 20 } }, "2024-03-03");
    Post("付款单", { { "customerid", 3 } }, { { 0, 1, 60, m_cash } }, "2024-03-04");
    Post("收款单", { { "customerid", 3 } }, { { 0, 1, 7, m_cash } }, "2024-03-04");
    Post("应付款增加单", { { "customerid", 3 } }, { { 0, 1, 5, m_cash } }, "2024-03-05");
    Post("进货单", { { "customerid", 3 }, { "sfmoney", 0 }, { "chstoreid", 0 } }, { { 1, 1, 20 } }, "2024-03-06", true);

    for (const char* report : { "应收对帐", "应付对帐" }) {
        const bool receivable = QString::fromUtf8(report) == S("应收对帐");
        TFquery w;
        w.ReportName = S(report);
        w.show();
        // Clearing both dates covers all time, so each closing must equal the partner's stored
        // balance.
        w.EditAfterLabel(S("起始日期"))->setText(QString());
        w.EditAfterLabel(S("终止日期"))->setText(QString());
        w.SpeedButton1Click();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        const char* closing = receivable ? "本期应收余额" : "本期应付余额";
        int partners = 0;
        // Stops at the first row whose 行号 is empty, so only partner rows are counted.
        for (int r = 1; r < w.Grid().RowCount() && !At(w, "行号", r).isEmpty(); ++r, ++partners) {
            const QString id = w.Grid().Cell(0, r);
            const double balance = One(QStringLiteral("select %1 from customer where id=%2").arg(receivable ? "ysmoney" : "yfmoney", id)).toDouble();
            EXPECT_DOUBLE_EQ(At(w, closing, r).toDouble(), balance) << report << " " << id.toStdString();
            EXPECT_DOUBLE_EQ(At(w, receivable ? "上期应收余额" : "上期应付余额", r).toDouble(),
                             One(QStringLiteral("select %1 from customer where id=%2").arg(receivable ? "qcysmoney" : "qcyfmoney", id)).toDouble());
        }
        EXPECT_EQ(partners, receivable ? 2 : 1) << report;
        if (receivable) {
            const int r = RowOf(w, S("批发甲"));
            ASSERT_GT(r, 0);
            EXPECT_EQ(At(w, "本期批发", r), QStringLiteral("420")); // 300 + 60 + 60; the reversed one not
            EXPECT_EQ(At(w, "本期零售", r), QStringLiteral("80"));
            EXPECT_EQ(At(w, "本期回款", r), QStringLiteral("280")); // 100 + 80 + 100

            // From March: February's wholesale moves into the balance brought forward.
            w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-03-01"));
            w.SpeedButton1Click();
            const int m = RowOf(w, S("批发甲"));
            // 50 opening plus February's 300 less its 100 paid.
            EXPECT_DOUBLE_EQ(At(w, "上期应收余额", m).toDouble(), 50 + 300 - 100);
            // Only the two identical March wholesales remain: 2 × 60 = 120.
            EXPECT_EQ(At(w, "本期批发", m), QStringLiteral("120"));
            // The window keeps the start it used for the statement.
            EXPECT_EQ(w.StatementFromDate, QStringLiteral("2024-03-01"));
            EXPECT_DOUBLE_EQ(At(w, closing, m).toDouble(), One(QStringLiteral("select ysmoney from customer where id=2")).toDouble());
        }
        w.close();
    }
}

// Documents outside the reconciliation's own columns (other income on
// credit, a payable raised for a customer, a receivable lowered for a
// supplier, an expense owed) count by what they moved the partner's balance,
// once each, so the closing balance is still the partner's own.
TEST_F(Reconciliation, OtherDocumentsCountByWhatTheyMoved)
{
    Captured boxes;
    const qint64 income = One(QStringLiteral("select id from subject where name='销售收入'")).toLongLong();
    // Income of 200 + 100 with 100 paid raises the receivable by 200.
    Post("其它收入单", { { "customerid", 2 }, { "sfmoney", 100 } }, { { 0, 1, 200, income }, { 0, 1, 100, income } }, "2024-03-02");
    // A payable of 40 + 40 raised for the customer lowers its receivable by 80, as the check below
    // bears out.
    Post("应付款增加单", { { "customerid", 2 } }, { { 0, 1, 40, m_cash }, { 0, 1, 40, m_cash } }, "2024-03-03");
    // A receivable lowered by 30 for the supplier raises its payable by 30. The expense of 200
    // with 50 paid adds 150.
    Post("应收款减少单", { { "customerid", 3 } }, { { 0, 1, 15, m_cash }, { 0, 1, 15, m_cash } }, "2024-03-03");
    Post("一般费用单", { { "customerid", 3 }, { "sfmoney", 50 } }, { { 0, 1, 100, m_cash }, { 0, 1, 100, m_cash } }, "2024-03-04");
    ASSERT_DOUBLE_EQ(One(QStringLiteral("select ysmoney from customer where id=2")).toDouble(), 50 + 200 - 80);
    ASSERT_DOUBLE_EQ(One(QStringLiteral("select yfmoney from customer where id=3")).toDouble(), 20 + 30 + 150);

    for (const char* report : { "应收对帐", "应付对帐" }) {
        const bool receivable = QString::fromUtf8(report) == S("应收对帐");
        TFquery w;
        w.ReportName = S(report);
        w.show();
        w.EditAfterLabel(S("起始日期"))->setText(QString());
        w.EditAfterLabel(S("终止日期"))->setText(QString());
        w.SpeedButton1Click();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        const int r = RowOf(w, receivable ? S("批发甲") : S("供货乙"));
        ASSERT_GT(r, 0) << report;
        // These are the two stored balances, 50 + 200 - 80 and 20 + 30 + 150.
        EXPECT_EQ(At(w, receivable ? "本期应收余额" : "本期应付余额", r), receivable ? QStringLiteral("170") : QStringLiteral("200")) << report;
        w.close();
    }
}
