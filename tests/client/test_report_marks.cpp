// The settled marks of open documents in the real report window against a
// real server: the question names the document, and after the list is
// rerun no row is taken as picked until the clerk picks one.
#include "reportfixture.h"

#include "reports/framework/reportactions.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ReportMarks : public ReportActionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportActionFixture::SetUp());
        Exec(S("insert into customer (id, number, name, class) values (21, 'P21', '批发甲', '/批发客户')"));
        Exec(S("insert into maincheck (id, djtype, number, rq, customerid, cjmoney, skje, ifcheck, ifrollback) values "
               "(501, '批发单', 'WA', '2024-03-01', 21, 150, 0, 'true', 'false'), "
               "(502, '批发单', 'WB', '2024-03-02', 21, 120, 0, 'true', 'false'), "
               "(503, '批发单', 'WC', '2024-03-03', 21, 80, 0, 'true', 'false')"));
        const QString r = S("应收单据查询");
        Local(S("delete from readset where rname='应收单据查询'"));
        Row(r, "查询表名", 0, "", "", { { "etname", "maincheck" } });
        Row(r, "查询条件", -1, "", "", { { "qstring", QStringLiteral("where maincheck.cjmoney>maincheck.skje and maincheck.ifcheck='true'") } });
        Row(r, "查询结果", -1, "", "maincheck.id");
        Row(r, "查询结果", 0, "", "maincheck.id as markid");
        Row(r, "查询结果", 1, "单据编号", "maincheck.number");
        Row(r, "查询结果", 2, "应收金额", "(maincheck.cjmoney-maincheck.skje) as ysje");
        Row(r, "排序", 0, "", "", { { "qstring", QStringLiteral("order by maincheck.number") } });
    }
    QStringList Listed(TFquery& w) { return Column(w, "单据编号"); }
    QString Settled(const char* number)
    {
        return One(QStringLiteral("select skje from maincheck where number='%1'").arg(QLatin1String(number))).toString();
    }
};

} // namespace

TEST_F(ReportMarks, ASecondPressMarksNothingUntilTheClerkPicksARow)
{
    TFquery w;
    w.ReportName = S("应收单据查询");
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(Listed(w), (QStringList { "WA", "WB", "WC" }));
    w.StringGrid1->SetRow(2);
    answers = { true };
    ReportActions::Run(QStringLiteral("MarkReceivableReceived"), w);
    EXPECT_EQ(questions, QStringList { S("请确认是否真的把应收单据【WB】（单据金额：120，未结金额：120）标记为已收款？") });
    EXPECT_EQ(Settled("WB"), QStringLiteral("120"));
    EXPECT_EQ(Listed(w), (QStringList { "WA", "WC" }));
    EXPECT_EQ(w.StringGrid1->Row(), 0) << "WC moved into row 2 but was never picked";

    // The second press: nothing picked, nothing asked, nothing marked.
    questions.clear();
    answers = { true };
    ReportActions::Run(QStringLiteral("MarkReceivableReceived"), w);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Settled("WC"), QStringLiteral("0"));
    EXPECT_EQ(Listed(w), (QStringList { "WA", "WC" }));

    // Picked again, the question says which one; No leaves it open.
    w.StringGrid1->SetRow(2);
    answers = { false };
    ReportActions::Run(QStringLiteral("MarkPayablePaid"), w);
    EXPECT_EQ(questions, QStringList { S("请确认是否真的把应付单据【WC】（单据金额：80，未结金额：80）标记为已付款？") });
    EXPECT_EQ(Settled("WC"), QStringLiteral("0"));
}
