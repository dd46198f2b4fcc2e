// The start-up reminders: their memos read by the condition translator,
// the order in which they open and the rights they ask, against a real
// server with a stand-in report window.
#include "loginfixture.h"
#include "readsetfixture.h"
#include "shell/conditions.h"
#include "shell/reminders.h"
#include "textfuncs.h"

#include <QDate>

namespace {

using namespace Qt::Literals::StringLiterals;

// The condition rows of the three reports the reminders open.
class ReminderMemos : public ReadsetFixture {
protected:
    // Adds the condition rows the reminder memos name, each as report, caption and field, so the
    // translator can map captions to columns.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReadsetFixture::SetUp());
        const char* rows[][3] = {
            { "应收应付查询", "应收期限", "customer.ysqx" }, { "应收应付查询", "应付期限", "customer.yfqx" },
            { "应收应付查询", "应收款", "customer.ysmoney" }, { "应收应付查询", "应收上限", "customer.ysuplimit" },
            { "应收应付查询", "应付款", "customer.yfmoney" }, { "应收应付查询", "应付上限", "customer.yfuplimit" },
            { "往来客商查询", "生日", "customer.birthday" }, { "往来客商查询", "农历生日", "customer.nlbirthday" },
            { "往来客商查询", "会员级别", "customer.hyjb" }, { "往来客商查询", "是否复查", "customer.iffc" },
            { "往来客商查询", "复查日期", "customer.fcrq" }, { "往来客商查询", "提醒日期", "customer.txrq" },
            { "往来客商查询", "类别", "customer.class" }, { "事务查询", "日期", "customersw.rq" },
            { "事务查询", "是否已处理", "customersw.ifcl" },
        };
        // AddCondition asserts, so each call is wrapped to stop SetUp at the first failure.
        for (const auto& r : rows)
            ASSERT_NO_FATAL_FAILURE(AddCondition(QString::fromUtf8(r[0]), r[1], r[2]));
    }
};

// Each reminder's memo must be exactly as expected and must translate to a non-empty where with no
// having; where a where is given, it is compared with blanks removed.
TEST_F(ReminderMemos, EveryMemoIsOneTheReportWindowCanRead)
{
    // Every case starts from 2012-08-28, whose lunar date is 07-12.
    const QString b = u"2012-08-28"_s;
    const struct {
        const char* what;
        ReminderReport report;
        const char* memo;
        const char* where;
    } cases[] = {
        { "birthday, today", BirthdayReminder(b, 0, {}),
          "(生日 [包含] '-08-28' [或者] 生日 [等于] '08-28'\n [或者] 农历生日 [包含] '-07-12' [或者] 农历生日 [等于] '07-12')\n",
          "( customer.birthday like '%-08-28%' or customer.birthday='08-28' or customer.nlbirthday like '%-07-12%' or customer.nlbirthday='07-12')" },
        { "birthday, 3 days ahead", BirthdayReminder(b, 3, {}),
          "(生日 [包含] '-08-31' [或者] 生日 [等于] '08-31'\n [或者] 农历生日 [包含] '-07-15' [或者] 农历生日 [等于] '07-15')\n", nullptr },
        { "birthday, level 3", BirthdayReminder(b, 0, u"3"_s),
          "(生日 [包含] '-08-28' [或者] 生日 [等于] '08-28'\n [或者] 农历生日 [包含] '-07-12' [或者] 农历生日 [等于] '07-12')\n [并且] 会员级别 [大于等于] '3'\n",
          nullptr },
        { "affairs, today", AffairsReminder(b, 0), "(日期 [大于等于] '2012-08-28' [并且] 日期 [小于等于] '2012-08-28' [并且] 是否已处理 [等于] '否')", nullptr },
        { "affairs, 5 days", AffairsReminder(b, 5), "(日期 [大于等于] '2012-08-28' [并且] 日期 [小于等于] '2012-09-02' [并且] 是否已处理 [等于] '否')", nullptr },
        { "over limit", OverLimitReminder(),
          "(应收上限 [不等于] 0 [并且] 应收款 [大于] 应收上限) [或者] (应付上限 [不等于] 0 [并且] 应付款 [大于] 应付上限)",
          "( customer.ysuplimit<>0 and customer.ysmoney>customer.ysuplimit) or ( customer.yfuplimit<>0 and customer.yfmoney>customer.yfuplimit)" },
        { "overdue", OverdueReminder(b), "应收期限 [小于等于] '2012-08-28' [或者] 应付期限 [小于等于] '2012-08-28'", nullptr },
        { "re-examination", ReexaminationReminder(b), "是否复查 [等于] '是' [并且] 复查日期 [等于] '2012-08-28'", nullptr },
        { "wholesale customers", WholesaleCustomersReminder(b), "提醒日期 [等于] '2012-08-28' [并且] 类别 [包含] '/批发客户'", nullptr },
        { "suppliers", SuppliersReminder(b), "提醒日期 [等于] '2012-08-28' [并且] 类别 [包含] '/供货商'", nullptr },
    };
    // Birthdays match either as -MM-DD inside a full date or as a bare MM-DD; three days ahead
    // moves both to 08-31 and 07-15, and five days moves the affairs end to 09-02.
    for (const auto& c : cases) {
        EXPECT_EQ(c.report.memo, QString::fromUtf8(c.memo)) << c.what;
        QString where, having;
        EXPECT_TRUE(TranslateCondition(c.report.memo, where, c.report.reportName, having, m_db)) << c.what << ": " << where.toStdString();
        EXPECT_FALSE(where.isEmpty()) << c.what;
        EXPECT_TRUE(having.isEmpty()) << c.what;
        if (c.where) {
            // Blanks are dropped on both sides, so only the spacing around columns may differ.
            EXPECT_EQ(QString(where).remove(u' '), QString::fromUtf8(c.where).remove(u' ')) << c.what;
        }
    }
    EXPECT_EQ(LunarDateText(QDate(2012, 8, 28)), u"07-12"_s);
}

// The lowest member level of the birthday reminder takes that level and the
// ones above it in the ladder, whatever their names sort as text.
TEST_F(ReminderMemos, TheBirthdayMemberLevelCountsUpTheLadder)
{
    // A bare customer table with one row per level, each named after its level and born on 08-28,
    // so the names listed show which levels pass.
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.exec(u"create table customer (name text, birthday text, nlbirthday text, hyjb text)"_s));
    const char* levels[] = { "", "一级会员", "二级会员", "三级会员", "四级会员", "五级会员", "六级会员", "七级会员" };
    for (const char* level : levels)
        ASSERT_TRUE(q.exec(u"insert into customer values ('%1', '1980-08-28', '', '%1')"_s.arg(QString::fromUtf8(level))));
    const struct {
        const char* level;
        const char* listed;
    } cases[] = {
        { "三级会员", "三级会员,四级会员,五级会员,六级会员,七级会员" },
        { "一级会员", "一级会员,二级会员,三级会员,四级会员,五级会员,六级会员,七级会员" },
        { "七级会员", "七级会员" },
        { "", ",一级会员,二级会员,三级会员,四级会员,五级会员,六级会员,七级会员" },
    };
    for (const auto& c : cases) {
        const ReminderReport r = BirthdayReminder(u"2012-08-28"_s, 0, QString::fromUtf8(c.level));
        QString where, having;
        ASSERT_TRUE(TranslateCondition(r.memo, where, r.reportName, having, m_db)) << c.level;
        // Names are joined in rowid order, so the empty level name shows as a leading comma.
        ASSERT_TRUE(q.exec(u"select group_concat(name) from (select name from customer where "_s + where + u" order by rowid)"_s))
            << where.toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.listed)) << c.level << ": " << where.toStdString();
    }
}

// Switch writes a 启动配置 value and Display a 启动显示 value; TearDown puts both groups back.
class Reminders : public LoginFixture {
protected:
    void Switch(const char* name, const char* value)
    {
        OnSet(u"update systemset set f_value='%1' where mkey='启动配置' and name='%2'"_s.arg(QString::fromUtf8(value), QString::fromUtf8(name)));
    }
    void Display(const char* name, const char* value)
    {
        OnSet(u"update systemset set f_value='%1' where mkey='启动显示' and name='%2'"_s.arg(QString::fromUtf8(value), QString::fromUtf8(name)));
    }
    void TearDown() override
    {
        // Every switch off again for the next test.
        OnSet(u"update systemset set f_value='false' where mkey='启动配置' and name like '是否%'"_s);
        Switch("客户生日提前提醒天数", "0");
        Switch("事务到期提前提醒天数", "0");
        Switch("会员级别", "");
        Display("简易流程", "true");
        Display("操作流程", "false");
        LoginFixture::TearDown();
    }
};

// With every reminder on, the reports and then the two flow pages must open in a fixed order; the
// ScopedOpeners record each opening instead of building windows.
TEST_F(Reminders, AtStartTheSwitchedOnReportsOpenOneAfterAnotherInTheirOrder)
{
    for (const char* name : { "是否显示库存上限报警", "是否显示库存下限报警", "是否显示超期应收应付款", "是否显示超额应收应付款",
                              "是否显示应收单据", "是否显示今天过生日的客户", "是否显示到期的事务", "是否显示需复查的客户",
                              "是否显示需提醒的批发客户", "是否显示需提醒的供货商", "是否显示需回访的客户" })
        Switch(name, "true");
    Switch("客户生日提前提醒天数", "3");
    Switch("事务到期提前提醒天数", "2");
    Switch("会员级别", "5");
    Display("操作流程", "true");
    As(u"超级用户"_s);
    QStringList order;
    ScopedOpener reports(u"TFquery"_s, [&](WindowFields& f) { order.append(f.value(u"ReportName"_s) + u"/"_s + f.value(u"ReportParam"_s)); });
    ScopedOpener simple(u"TFeasyflow"_s, [&](WindowFields&) { order.append(u"简易流程"_s); });
    ScopedOpener standard(u"TFflow"_s, [&](WindowFields&) { order.append(u"标准流程"_s); });
    m_main->RefreshNavigation();
    m_main->StartupReminders();

    // The stock alarm and callback reports are looked up through their menu captions, so their
    // report names come from the navigation table.
    const QString stockHigh = FindNavEntry(m_main->MenuItemByCaption(u"库存上限报警   【Alt+E】"_s)->objectName())->fields.value(u"ReportName"_s);
    const QString stockLow = FindNavEntry(m_main->MenuItemByCaption(u"库存下限报警   【Alt+R】"_s)->objectName())->fields.value(u"ReportName"_s);
    const QString callback = FindNavEntry(m_main->MenuItemByCaption(u"回访客户查询   【Alt+C】"_s)->objectName())->fields.value(u"ReportName"_s);
    // Overdue debts open before over-limit ones, both as 应收应付查询, and are told apart only by the
    // memos checked below.
    EXPECT_EQ(order, (QStringList { stockHigh + u"/"_s, stockLow + u"/"_s, u"应收应付查询/"_s, u"应收应付查询/"_s,
                                    u"应收单据查询/查询当前应收单据"_s, u"往来客商查询/查询今天生日的客户"_s, u"事务查询/查询到期的事务"_s,
                                    u"往来客商查询/查询今天需复查的客户"_s, u"往来客商查询/查询需提醒的批发客户"_s,
                                    u"往来客商查询/查询需提醒的供货商"_s, callback + u"/"_s, u"简易流程"_s, u"标准流程"_s }));
    // At least eleven reports must open, so the indexed checks below stay in range.
    ASSERT_GE(reports.opened.size(), 11);
    EXPECT_EQ(reports.opened[2].value(u"Memo1"_s), OverdueReminder(u"2012-08-28"_s).memo);
    EXPECT_EQ(reports.opened[3].value(u"Memo1"_s), OverLimitReminder().memo);
    // The receivables reminder opens with a preset rather than a memo.
    EXPECT_FALSE(reports.opened[4].contains(u"Memo1"_s));
    // The birthday memo carries the three days ahead and level 5 set above, the affairs memo its
    // two days.
    EXPECT_EQ(reports.opened[5].value(u"Memo1"_s), BirthdayReminder(u"2012-08-28"_s, 3, u"5"_s).memo);
    EXPECT_EQ(reports.opened[6].value(u"Memo1"_s), AffairsReminder(u"2012-08-28"_s, 2).memo);
    // The memos are passed with a dash as the date separator.
    EXPECT_EQ(reports.opened[2].value(u"DateSeparator"_s), u"-"_s);
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

// Only the exact text true switches anything on, and a user without a report's right gets neither
// the report nor a message.
TEST_F(Reminders, SwitchesOtherThanTrueAndRightsNotHeldOpenNothingAndSayNothing)
{
    Switch("是否显示超期应收应付款", "True");
    Switch("是否显示今天过生日的客户", "true");
    Switch("是否显示需复查的客户", "true");
    Display("简易流程", "TRUE");
    As(u"张三"_s); // none of the report rights
    ScopedOpener reports(u"TFquery"_s);
    ScopedOpener simple(u"TFeasyflow"_s);
    m_main->RefreshNavigation();
    m_main->StartupReminders();
    EXPECT_TRUE(reports.opened.isEmpty());
    EXPECT_TRUE(simple.opened.isEmpty());
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

// With the TFquery opener emptied, no report opens and the reminder menu commands are disabled;
// only the simple flow page opens.
TEST_F(Reminders, WithoutTheReportWindowOnlyTheFlowPagesOpen)
{
    Switch("是否显示超期应收应付款", "true");
    Switch("是否显示需回访的客户", "true");
    As(u"超级用户"_s);
    ScopedOpener reports(u"TFquery"_s);
    RegisterWindowOpener(u"TFquery"_s, {});
    ScopedOpener simple(u"TFeasyflow"_s);
    m_main->RefreshNavigation();
    m_main->StartupReminders();
    EXPECT_EQ(simple.opened.size(), 1); // the shipped setting shows the simple page
    for (const char* item : { "N184", "N183", "N204", "N157", "N273" })
        EXPECT_FALSE(m_main->MenuItem(QString::fromLatin1(item))->isEnabled()) << item;
}

// The menu commands are enabled while the report opener exists, and each asks the user's right
// when it runs.
TEST_F(Reminders, TheMenuCommandsAskTheirRights)
{
    Switch("客户生日提前提醒天数", "3");
    Switch("事务到期提前提醒天数", "4");
    ScopedOpener reports(u"TFquery"_s);
    m_main->RefreshNavigation();
    for (const char* item : { "N184", "N183", "N204", "N157", "N273" })
        EXPECT_TRUE(m_main->MenuItem(QString::fromLatin1(item))->isEnabled()) << item;

    // Without rights the four reminder commands do nothing and say nothing, while N273 shows the
    // no-right message.
    As(u"张三"_s);
    for (const char* item : { "N184", "N183", "N204", "N157" })
        m_main->RunControl(QString::fromLatin1(item));
    EXPECT_TRUE(reports.opened.isEmpty());
    EXPECT_TRUE(m_captured->shown.isEmpty()); // asked silently
    m_main->RunControl(u"N273"_s);
    EXPECT_TRUE(reports.opened.isEmpty());
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { u"对不起，您没有此项操作的权限。"_s, u"提示"_s } }));

    // The superuser opens all five, the birthday and affairs commands with memos built from the 3
    // and 4 days set above.
    As(u"超级用户"_s);
    for (const char* item : { "N184", "N183", "N204", "N157", "N273" })
        m_main->RunControl(QString::fromLatin1(item));
    ASSERT_EQ(reports.opened.size(), 5);
    EXPECT_EQ(reports.opened[0].value(u"Memo1"_s), BirthdayReminder(u"2012-08-28"_s, 3, {}).memo);
    EXPECT_EQ(reports.opened[1].value(u"ReportParam"_s), u"查询今天需复查的客户"_s);
    EXPECT_EQ(reports.opened[2].value(u"ReportParam"_s), u"查询需提醒的批发客户"_s);
    EXPECT_EQ(reports.opened[3].value(u"ReportParam"_s), u"查询需提醒的供货商"_s);
    EXPECT_EQ(reports.opened[4].value(u"Memo1"_s), AffairsReminder(u"2012-08-28"_s, 4).memo);
}

} // namespace
