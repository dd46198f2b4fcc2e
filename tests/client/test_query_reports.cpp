// The standard reports of every area against a real server with posted
// documents and kept records: each report entry of the navigation table opens,
// runs and shows its header and bar without a message, the reports of each
// area find their rows, and the figures they show are those the posting made,
// to the cent.
#include "reportfixture.h"

#include "reports/framework/reportnames.h"
#include "shell/conditions.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "shell/reminders.h"
#include "registry/registry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class QueryReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // The business database lives as long as the suite's server.
        for (const char* t : { "employee", "pay", "noteinout", "news", "card", "cardinout", "customersw", "customerbz" })
            Exec(S("delete from ") + QLatin1String(t));
        Exec(S("delete from subject where id>25"));
        Exec(S("update subject set bymoney=0, ljmoney=qcmoney"));
        Exec(S("update customer set number='C001', bp='13900000001', lxphone='010-1', business='教师', whycome='路过' where id=1"));
        Insert("customer", { { "id", 2 }, { "number", S("W001") }, { "name", S("批发甲") }, { "class", S("/批发客户") },
                             { "bp", S("13900000002") }, { "business", S("教师") } });
        Insert("customer", { { "id", 3 }, { "number", S("S001") }, { "name", S("供货商甲") }, { "class", S("/供货商") } });
        Exec(S("update systemset set f_value='3' where mkey='标识' and name='customer'"));
        Insert("employee", { { "id", 1 }, { "number", S("E01") }, { "name", S("张三") } });
        Insert("employee", { { "id", 2 }, { "number", S("E02") }, { "name", S("李四") } });
        Exec(S("update systemset set f_value='2' where mkey='标识' and name='employee'"));
        // A bank account, an expense type, an other-income kind and a fixed asset.
        Insert("subject", { { "id", 26 }, { "number", S("1006") }, { "name", S("工商银行") }, { "class", S("/资产类/银行存款合计") } });
        Insert("subject", { { "id", 27 }, { "number", S("5101") }, { "name", S("房租") }, { "class", S("/费用成本类/费用合计") } });
        Insert("subject", { { "id", 28 }, { "number", S("4101") }, { "name", S("废品收入") }, { "class", S("/收入成果类/其它收入合计") } });
        Insert("subject", { { "id", 29 }, { "number", S("1101") }, { "name", S("收银机") }, { "class", S("/资产类/固定资产合计") },
                            { "qcmoney", 1200.5 }, { "ljmoney", 1200.5 } });
        Exec(S("update systemset set f_value='29' where mkey='标识' and name='subject'"));

        // Sales, a purchase, a receipt and an expense, audited by the server.
        m_retail = Post(S("零售单"), { { "customerid", 1 }, { "agentid", 1 }, { "ygsid", 1 }, { "cjmoney", 300 }, { "sfmoney", 200 },
                                       { "ysrq", S("2024-02-20") }, { "yjstate", S("等待加工") }, { "abc75", S("-1.00") } },
                        { { { "goodsid", 1 }, { "number", 2 }, { "price", 150 }, { "je", 300 }, { "jf", 30 } } });
        m_wholesale = Post(S("批发单"), { { "customerid", 2 }, { "agentid", 2 }, { "jsrid", 1 }, { "cjmoney", 181.5 }, { "sfmoney", 0 },
                                          { "ysrq", S("2024-03-20") } },
                           { { { "goodsid", 2 }, { "number", 3 }, { "price", 60.5 }, { "je", 181.5 }, { "jf", 20 } } });
        Post(S("零售单"), { { "customerid", 1 }, { "agentid", 1 }, { "cjmoney", 80 }, { "sfmoney", 80 }, { "yjstate", S("等待配送") } },
             { { { "goodsid", 2 }, { "number", 1 }, { "price", 80 }, { "je", 80 } } });
        Post(S("零售单"), { { "customerid", 1 }, { "agentid", 1 }, { "cjmoney", 80 }, { "sfmoney", 80 }, { "yjstate", S("等待取镜") } },
             { { { "goodsid", 2 }, { "number", 1 }, { "price", 80 }, { "je", 80 } } });
        m_purchase = Post(S("进货单"), { { "customerid", 3 }, { "agentid", 2 }, { "cjmoney", 202.5 }, { "sfmoney", 100 } },
                          { { { "goodsid", 2 }, { "number", 10 }, { "price", 20.25 }, { "je", 202.5 } } });
        Post(S("收款单"), { { "customerid", 2 }, { "agentid", 2 }, { "ysdjid", m_wholesale } },
             { { { "subjectid", m_cash }, { "je", 50 } } });
        Post(S("现金费用单"), { { "agentid", 2 } }, { { { "subjectid", 27 }, { "je", 88.8 } } });
        Post(S("加工检测单"), { { "jgsid", 1 }, { "jyyid", 2 }, { "pjdid", m_retail } }, {});

        // The records kept beside the documents.
        Insert("pay", { { "nf", S("2024") }, { "yf", S("2") }, { "bm", S("门店") }, { "employeename", S("张三") }, { "yfmoney", 3000.5 },
                        { "ykmoney", 200.25 }, { "sfmoney", 2800.25 } });
        Insert("pay", { { "nf", S("2024") }, { "yf", S("2") }, { "bm", S("门店") }, { "employeename", S("李四") }, { "yfmoney", 2500 },
                        { "ykmoney", 100.1 }, { "sfmoney", 2399.9 } });
        Insert("noteinout", { { "sjnumber", S("13900000001") }, { "way", S("手动发送") }, { "content", S("您的眼镜已到") },
                              { "customerid", 1 }, { "rq", S("2024-03-01") }, { "sj", S("10:00:00") }, { "runner", S("超级用户") } });
        Insert("news", { { "rq", S("2024-03-01") }, { "sj", S("09:00:00") }, { "fsr", S("张三") }, { "jsr", QStringLiteral("") },
                         { "zt", S("盘点") }, { "content", S("周五盘点") } });
        const qint64 card = Insert("card", { { "number", S("K001") }, { "name", S("零售客户") }, { "ljmoney", 376.55 } });
        Insert("cardinout", { { "cardid", card }, { "rq", S("2024-03-01") }, { "zjmoney", 500 }, { "description", S("储值卡充值。") } });
        Insert("cardinout", { { "cardid", card }, { "rq", S("2024-03-01") }, { "jsmoney", 123.45 }, { "description", S("储值卡消费。") } });
        Insert("customersw", { { "customerid", 1 }, { "rq", S("2024-03-01") }, { "txnr", S("提醒复查") }, { "ifwc", S("否") },
                               { "jsr", S("张三") } });
        Insert("customerbz", { { "customerid", 1 }, { "rq", S("2024-03-01") }, { "zt", S("回访") }, { "class", S("回访记录") },
                               { "jsr", S("张三") }, { "content", S("满意") } });
        // Dates of the panels: the whole of the test's days.
        Local(S("update readset set content='2024-01-01' where cfname='起始日期'"));
        Local(S("update readset set content='2024-12-31' where cfname='终止日期'"));
    }

    // The first data row whose cell under the caption holds the text; 0 = none.
    static int RowWhere(TFquery& w, const QString& caption, const QString& text)
    {
        const int c = ColumnOf(w, caption);
        for (int r = 1; c >= 0 && r < w.Grid().RowCount(); ++r)
            if (w.Grid().Cell(c, r) == text)
                return r;
        return 0;
    }
    static int DataRows(TFquery& w)
    {
        int n = 0;
        const int number = ColumnOf(w, S("行号"));
        for (int r = 1; number >= 0 && r < w.Grid().RowCount(); ++r)
            if (!w.Grid().Cell(number, r).isEmpty())
                ++n;
        return n;
    }

    qint64 m_retail = 0, m_wholesale = 0, m_purchase = 0;
};

// Every report entry opens as its menu opens it (with the preset of the
// 应收应付 entry and the affairs of the menu command), runs, and shows its
// header and bar with no message; the standard ones each have a definition,
// and those of an area the shop has data in show rows.
TEST_F(QueryReports, EveryReportEntryOpensAndRuns)
{
    Captured boxes;
    RegisterAllWindowOpeners();
    QList<WindowFields> entries;
    for (const NavEntry& e : NavigationTable())
        if (e.target == QStringLiteral("TFquery"))
            entries << e.fields;
    // 事务查询 from its menu command (the affairs due) and as a plain report
    entries << AffairsReminder(S("2024-03-01"), 30).Fields() << WindowFields { { QStringLiteral("ReportName"), S("事务查询") } };
    static const QStringList withRows = {
        "应收单据查询", "应付单据查询", "配镜记录查询", "客户备注记录查询", "往来客商查询", "消费群查询", "客户职业统计", "客户来店原因统计",
        "供货商收款统计", "客户回款统计", "客户介绍人数查询", "职员回款统计", "职员提成查询", "职员验光次数查询", "职员制镜数量查询",
        "现金银行查询", "费用支出查询", "固定资产查询", "现金银行回款统计", "职员工资查询", "部门工资查询", "加工查询", "配送查询",
        "取镜查询", "短信收发记录查询", "消息记录查询", "储值卡充值消费记录查询", "积分变化查询", "事务查询",
    };
    QSet<QString> names; // the standard ones
    for (const WindowFields& f : entries) {
        const QString report = f.value(QStringLiteral("ReportName"));
        if (!ReportNames::IsComputed(report))
            names.insert(report);
        boxes.shown.clear();
        TFquery w;
        w.ReportName = report;
        w.ReportParam = f.value(QStringLiteral("ReportParam"));
        if (f.contains(QStringLiteral("Memo1")))
            w.Memo1->setPlainText(f.value(QStringLiteral("Memo1")));
        w.show();
        ASSERT_TRUE(w.isVisible()) << report.toStdString();
        EXPECT_EQ(w.windowTitle().left(report.size()), report);
        const bool standard = !ReportNames::IsComputed(report);
        if (standard && !w.PageControl1->isHidden() && w.PageControl1->currentIndex() == 0)
            w.SpeedButton1Click();
        // the stocktake alone asks for its store first
        for (const Shown& s : boxes.shown)
            EXPECT_TRUE(report == S("库存盘点") && s.text == S("请选择分店仓库。")) << report.toStdString() << ": " << s.text.toStdString();
        EXPECT_TRUE(w.Panel2->isVisible()) << report.toStdString();
        if (standard && report != S("应收应付查询") && !f.contains(QStringLiteral("Memo1"))) {
            // the header: the row number (the matrices have their headings
            // instead) and the definition's last caption
            if (!ReportNames::IsMatrix(report)) {
                EXPECT_GE(ColumnOf(w, S("行号")), 0) << report.toStdString();
            }
            EXPECT_FALSE(w.Grid().Cell(w.Grid().ColCount() - 1, 0).isEmpty()) << report.toStdString();
            if (withRows.contains(report)) {
                EXPECT_GT(DataRows(w), 0) << report.toStdString();
            }
        }
        // the presets of the custom tab: the balances of 应收应付 and the
        // affairs due, once the custom definitions are shipped
        const QString custom = ReportNames::CustomReportName(report);
        if (f.contains(QStringLiteral("Memo1"))
            && !LocalOne(S("select rname from readset where rname='%1' and setname='查询结果'").arg(custom)).isEmpty()) {
            EXPECT_GT(DataRows(w), 0) << report.toStdString();
        }
        w.close();
    }
    EXPECT_TRUE(names.contains(S("事务查询")));
    EXPECT_EQ(names.size(), 87);
}

// The figures of a few rows of each area against what the posting made.
struct Figure {
    const char* report;
    const char* keyCaption; // the row: its cell under this caption
    const char* key;
    const char* caption;    // the figure's column
    const char* value;
};

const Figure kFigures[] = {
    { "应收应付查询", "客商全名", "零售客户", "应收款", "100" },
    { "应收应付查询", "客商全名", "批发甲", "应收款", "131.5" },
    { "应收应付查询", "客商全名", "供货商甲", "应付款", "102.5" },
    { "应收单据查询", "客商全名", "批发甲", "成交金额", "181.5" },
    { "应收单据查询", "客商全名", "批发甲", "收款金额", "50" },
    { "应收单据查询", "客商全名", "批发甲", "应收金额", "131.5" },
    { "应收单据查询", "客商全名", "零售客户", "应收金额", "100" },
    { "应收单据查询", "客商全名", "零售客户", "超期天数", "10" },
    { "应付单据查询", "客商全名", "供货商甲", "付款金额", "100" },
    { "应付单据查询", "客商全名", "供货商甲", "应付金额", "102.5" },
    { "配镜记录查询", "球镜(右)", "-1.00", "收付金额", "200" },
    { "客户回款统计", "客户名称", "零售客户", "回款总数", "360" },
    { "客户回款统计", "客户名称", "批发甲", "回款总数", "50" },
    { "供货商收款统计", "供货商名称", "供货商甲", "收款总数", "100" },
    { "客户介绍人数查询", "介绍人姓名", "零售客户", "介绍人数合计", "1" },
    { "客户介绍人数查询", "介绍人姓名", "零售客户", "成交金额合计", "181.5" },
    { "客户职业统计", "客户职业", "教师", "人数", "1" },
    { "积分变化查询", "单据编号", "D1", "积分变化", "30" },
    { "积分变化查询", "客户全名", "批发甲", "积分变化", "20" },
    { "消费群查询", "全名", "零售客户", "消费金额", "360" },
    { "消费群查询", "全名", "零售客户", "积分", "30" },
    { "职员回款统计", "职员名称", "张三", "回款总数", "360" },
    { "职员回款统计", "职员名称", "李四", "回款总数", "50" },
    { "职员提成查询", "职员名称", "张三", "销售金额", "460" },
    { "职员验光次数查询", "职员名称", "张三", "验光次数", "1" },
    { "职员制镜数量查询", "职员名称", "张三", "制镜数量", "1" },
    { "费用支出查询", "科目名称", "房租", "本月发生额", "88.8" },
    { "固定资产查询", "科目名称", "收银机", "累计余额", "1200.5" },
    { "现金银行回款统计", "单据名称", "收款单", "收款金额", "50" },
    { "职员工资查询", "职员姓名", "李四", "实发工资", "2399.9" },
    { "部门工资查询", "部门", "门店", "应发工资", "5500.5" },
    { "部门工资查询", "部门", "门店", "应扣工资", "300.35" },
    { "储值卡充值消费记录查询", "充值金额", "500", "卡号", "K001" },
    { "储值卡充值消费记录查询", "消费金额", "123.45", "持卡人", "零售客户" },
    { "加工查询", "客户姓名", "零售客户", "客户手机", "13900000001" },
    { "短信收发记录查询", "收发方式", "手动发送", "客户姓名", "零售客户" },
    { "事务查询", "提醒内容", "提醒复查", "客户手机", "13900000001" },
};

class QueryFigures : public QueryReports, public ::testing::WithParamInterface<Figure> { };

TEST_P(QueryFigures, AsPosted)
{
    const Figure& f = GetParam();
    Captured boxes;
    TFquery w;
    w.ReportName = S(f.report);
    w.show();
    // the standard statement of the report, whichever tab the window opens on
    w.RunStandardQuery(S("一般查询"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const int row = RowWhere(w, S(f.keyCaption), S(f.key));
    ASSERT_GT(row, 0) << f.keyCaption << "=" << f.key;
    EXPECT_EQ(At(w, f.caption, row), S(f.value));
    w.close();
}

INSTANTIATE_TEST_SUITE_P(Query, QueryFigures, ::testing::ValuesIn(kFigures),
    [](const ::testing::TestParamInfo<Figure>& info) { return "f" + std::to_string(info.index); });

// A sale paid partly by a stored-value card: its 消费金额 is the cash and
// the card together, as the customer's 消费 counts it, and so is the total.
TEST_F(QueryReports, SpectacleRecordsCountSpendingAsTheCustomersSpendingDoes)
{
    const qint64 next = One(S("select max(id)+1 from maincheck")).toLongLong();
    const qint64 card = One(S("select id from card where number='K001'")).toLongLong();
    Insert("cardinout", { { "cardid", card }, { "rq", S("2024-03-01") }, { "jsmoney", 100 }, { "checkid", next },
                          { "description", S("储值卡消费。") } });
    const double before = One(S("select xfmoney from customer where id=1")).toDouble();
    ASSERT_EQ(Post(S("零售单"), { { "customerid", 1 }, { "agentid", 1 }, { "cjmoney", 160 }, { "sfmoney", 60 }, { "abc75", S("-2.00") } },
                   { { { "goodsid", 2 }, { "number", 2 }, { "price", 80 }, { "je", 160 } } }),
              next);
    const double spent = One(S("select xfmoney from customer where id=1")).toDouble();
    ASSERT_EQ(spent, before + 160) << "the customer's 消费 takes the cash and the card";
    Captured boxes;
    TFquery w;
    w.ReportName = S("配镜记录查询");
    w.show();
    w.SpeedButton1Click();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const int row = RowWhere(w, S("球镜(右)"), S("-2.00"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(At(w, "收付金额", row), S("60"));
    EXPECT_EQ(At(w, "消费金额", row), S("160"));
    // Every sale of the test is the one customer's: the total is his 消费.
    EXPECT_TRUE(Panels(w.StatusBar1).contains(S("     合计消费金额：") + QString::number(spent))) << Panels(w.StatusBar1).join('|').toStdString();
    w.close();
}

// The commission the grid computes from the target and rate typed on the panel.
TEST_F(QueryReports, CommissionOfTheTargetAndRate)
{
    Captured boxes;
    TFquery w;
    w.ReportName = S("职员提成查询");
    w.show();
    w.EditAfterLabel(S("提成计算公式：（营业员销售额－任务额"))->setText(QStringLiteral("100"));
    w.EditAfterLabel(S("）*提成比例(%)"))->setText(QStringLiteral("10"));
    w.SpeedButton1Click();
    const int row = RowWhere(w, S("职员名称"), S("张三"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(At(w, "提成", row), QStringLiteral("36"));
    // and 8.15 of 李四's 181.5
    EXPECT_EQ(Panels(w.StatusBar1).value(1), S("     提成合计：44.15"));
    w.close();
}

// The cash and bank subjects move by what was received and paid in cash.
TEST_F(QueryReports, CashMovesByTheReceiptsAndPayments)
{
    TFquery w;
    w.ReportName = S("现金银行查询");
    w.show();
    const int row = RowWhere(w, S("科目名称"), S("现金"));
    ASSERT_GT(row, 0);
    // 200 + 80 + 80 received with the sales, 50 with the receipt; 100 paid
    // for the purchase, 88.8 for the rent
    EXPECT_EQ(At(w, "本月发生额", row), QStringLiteral("221.2"));
    EXPECT_EQ(At(w, "累计余额", row), QStringLiteral("221.2"));
    EXPECT_GT(RowWhere(w, S("科目名称"), S("工商银行")), 0);
    w.close();
}

// The overdue box keeps the documents past their due date only.
TEST_F(QueryReports, OverdueReceivablesOnly)
{
    TFquery w;
    w.ReportName = S("应收单据查询");
    w.show();
    w.SpeedButton1Click();
    EXPECT_GT(RowWhere(w, S("客商全名"), S("批发甲")), 0);
    for (QCheckBox* box : w.findChildren<QCheckBox*>())
        if (box->text() == S("只显示超期应收单据"))
            box->setChecked(true);
    w.SpeedButton1Click();
    EXPECT_EQ(RowWhere(w, S("客商全名"), S("批发甲")), 0);
    EXPECT_GT(RowWhere(w, S("客商全名"), S("零售客户")), 0);
    EXPECT_EQ(Panels(w.StatusBar1).value(2), S("     应收金额合计：100"));
    w.close();
}

} // namespace

namespace {

// 应收应付查询 with the shop's balances, and a few panels of the other
// areas with their rows, as a clerk sees them at 1024x768.
TEST_F(QueryReports, Shots)
{
    Exec(S("update customer set ysuplimit=500, ystime='2024-03-31' where id=2"));
    Exec(S("update customer set yfuplimit=1000, yftime='2024-04-15', lxphone='021-2' where id=3"));
    const std::pair<const char*, const char*> shots[] = {
        { "应收应付查询", "query-receivables.png" }, { "应收单据查询", "query-receivable-documents.png" },
        { "职员提成查询", "query-commission.png" }, { "短信收发记录查询", "query-sms-log.png" },
        { "事务查询", "query-affairs.png" },
    };
    for (const auto& [report, file] : shots) {
        TFquery w;
        w.ReportName = S(report);
        w.show();
        w.resize(1000, 700);
        w.RunStandardQuery(S("一般查询"));
        w.ShowReportTotals();
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, QString::fromUtf8(file));
        w.close();
    }
}

} // namespace

namespace {

// The goods conditions of 消费群查询 go into the bracket its definition opens
// and the window closes; the user's store scope after it applies to the
// documents' store.
TEST_F(QueryReports, ConsumersOfTheGoodsInTheUsersStores)
{
    struct Case {
        const char* goods;
        const char* stores; // the user's scope; nullptr = the super user
        QStringList customers;
    };
    const Case cases[] = {
        { "", nullptr, { S("零售客户"), S("批发甲") } },
        { "镜架A", nullptr, { S("零售客户") } },
        { "镜片B", "总店|分店", { S("零售客户"), S("批发甲") } },
        { "镜片B", "分店", {} },
    };
    int user = 0;
    for (const Case& c : cases) {
        if (c.stores)
            UseUser(S("店员%1").arg(++user), {}, S(c.stores));
        else
            m_main->OperatorName = S("超级用户");
        Captured boxes;
        TFquery w;
        w.ReportName = S("消费群查询");
        w.show();
        w.EditAfterLabel(S("商品全名"))->setText(S(c.goods));
        w.SpeedButton1Click();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        QStringList found;
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (!At(w, "全名", r).isEmpty())
                found << At(w, "全名", r);
        found.sort();
        QStringList wanted = c.customers;
        wanted.sort();
        EXPECT_EQ(found, wanted) << c.goods << " " << (c.stores ? c.stores : "");
        w.close();
    }
}

} // namespace

namespace {

// The openers' pre-fills land in the shipped conditions and the query runs
// on them: the rows of that customer, employee or introducer only.
TEST_F(QueryReports, PresetsOfTheRecordEditorsRunOnTheShippedConditions)
{
    struct Case {
        const char* report;
        const char* param;
        const char* caption; // a column every row shows the same in
        const char* value;
        int rows;
    };
    const Case cases[] = {
        { "配镜记录查询", "C001|^|零售客户|^|", "客户全名", "零售客户", 3 },
        { "积分变化查询", "W001|^|批发甲|^|", "积分变化", "20", 1 },
        { "短信收发记录查询", "|^||^|13900000001", "收发方式", "手动发送", 1 },
        { "客户介绍人数查询", "C001:零售客户", "介绍人数合计", "1", 1 },
        { "职员提成查询", "李四:2024-03-01:2024-03-31", "销售金额", "181.5", 1 },
        { "职员验光次数查询", "张三:2024-03-01:2024-03-31", "验光次数", "1", 1 },
        { "职员制镜数量查询", "李四:2024-03-01:2024-03-31", "制镜数量", "", 0 },
    };
    for (const Case& c : cases) {
        Captured boxes;
        TFquery w;
        w.ReportName = S(c.report);
        w.ReportParam = S(c.param);
        w.show();
        EXPECT_TRUE(boxes.shown.isEmpty()) << c.report << ": " << boxes.shown.value(0).text.toStdString();
        EXPECT_EQ(DataRows(w), c.rows) << c.report;
        for (int r = 1; r <= DataRows(w); ++r)
            EXPECT_EQ(At(w, c.caption, r), S(c.value)) << c.report << " row " << r;
        w.close();
    }
}

} // namespace

namespace {

// The preset of the 应收应付 entry and the reminders' conditions read
// against the custom definitions of their reports, once those are shipped.
TEST_F(QueryReports, PresetAndRemindersTranslateAgainstTheCustomDefinitions)
{
    const QString day = S("2024-03-01");
    QList<ReminderReport> memos = { OverdueReminder(day), OverLimitReminder(), BirthdayReminder(day, 3, S("一级会员")),
                                    AffairsReminder(day, 7), ReexaminationReminder(day), WholesaleCustomersReminder(day),
                                    SuppliersReminder(day) };
    for (const NavEntry& e : NavigationTable())
        if (e.fields.contains(QStringLiteral("Memo1")))
            memos.append({ e.fields.value(QStringLiteral("ReportName")), {}, e.fields.value(QStringLiteral("Memo1")) });
    int read = 0;
    for (const ReminderReport& m : memos) {
        const QString custom = ReportNames::CustomReportName(m.reportName);
        if (LocalOne(S("select rname from readset where rname='%1' and setname='查询条件'").arg(custom)).isEmpty())
            continue;
        QString where, having;
        EXPECT_TRUE(TranslateCondition(m.memo, where, custom, having, m_module->Dbsetdata)) << m.memo.toStdString();
        EXPECT_FALSE(where.isEmpty() && having.isEmpty()) << m.memo.toStdString();
        ++read;
    }
    if (read == 0)
        GTEST_SKIP() << "no custom definition shipped";
}

} // namespace
