// Group SMS of the list window and one record's SMS, the record editor's
// reports, lists and documents, and the card statement, against a real
// server and a fake gateway that records what was sent.
#include "baselistfixture.h"
#include "shell/bulksms.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// The same UTF-8 helper as in the other list tests.
QString U(const char* s) { return QString::fromUtf8(s); }

// Four phone numbers shared by the cases; kD is the one the gateway refuses in the group test.
const QString kA = U("13800000001"), kB = U("13800000002"), kC = U("13800000003"), kD = U("13800000004");

class BaseListSms : public BaseListFixture {
protected:
    // The tables are cleared after the fixture is ready and the account is set, so each test
    // chooses its own ids.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BaseListFixture::SetUp());
        m_gateway.Use();
        // A user and password are set here. The group test later blanks them to show that nothing
        // is sent without them.
        Account(U("8866"), U("shop"), U("pw"));
        for (const char* t : { "customer", "employee", "card", "cardinout", "pay" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
    }
    // Inserts a wholesale customer numbered 'K'+id. bp holds one number or several joined by
    // commas, and name and bp pass through SqlQuote.
    void Customer(int id, const QString& name, const QString& bp)
    {
        Exec(QStringLiteral("insert into customer (id, number, name, class, bp) values (%1, 'K%1', %2, '/批发客户', %3)")
                 .arg(id)
                 .arg(SqlQuote(name), SqlQuote(bp)));
    }
    // A record editor shown over the record.
    static void Edit(TFwbaseinfo& w, const QString& kind, qint64 id)
    {
        // Kind, action and id are set before show, and the global Fwbaseinfo points at this
        // editor. processEvents lets the showing finish before the test clicks.
        w.EntryKind = kind;
        w.EntryAction = U("修改");
        w.RecordId = id;
        Fwbaseinfo = &w;
        w.show();
        QCoreApplication::processEvents();
    }
    // Slicing from a count taken before the action keeps earlier sends out of the comparison.
    QStringList SendsSince(int before) { return m_gateway.Sends().mid(before); }
    static QString Sent(const QString& phone, const QString& text) { return phone + QLatin1Char('|') + text + kSignature; }
    // A log row has the phone, "手动发送" and the signed text, plus the record id only when one is
    // given; employee rows have none.
    static QString Logged(const QString& phone, const QString& text, const QString& id = QString())
    {
        return phone + U("|手动发送|") + text + kSignature + (id.isEmpty() ? QString() : QLatin1Char('|') + id);
    }

    FakeGateway m_gateway;
};

} // namespace

TEST_F(BaseListSms, GroupSmsCountsDuplicatesEmptiesAndFailuresOverTheRange)
{
    // Customers 1 and 3 share kA, customer 2 has no number, customer 4 has two numbers and
    // customer 5's kD is refused.
    Customer(1, U("甲"), kA);
    Customer(2, U("乙"), QString());
    Customer(3, U("丙"), kA);
    Customer(4, U("丁"), kB + QLatin1Char(',') + kC);
    Customer(5, U("戊"), kD);
    m_gateway.Set([](FakeGateway& g) { g.refusedPhones = { kD }; });
    SetSms(U("一般短信"), U("上次"));
    TFbaseinfo w;
    Open(w, U("批发客户录入"));
    // Rows follow the numbers, so row r holds customer r.
    ASSERT_EQ(w.Grid().Cell(0, 5), U("5"));

    struct Case {
        const char* name;
        int top, bottom;
        QString text;
        QStringList sends, log;
        BulkSmsCounts counts;
        QString kept;
    };
    // The three parts are 62, 62 and 6 characters, 130 in all, and each part goes out as its own
    // message.
    const QString part1 = QString(62, QChar(0x597D)), part2 = QString(62, QChar(0x4F60)), part3 = U("请到店取镜。");
    // From row 1 to the end, kA of 丙 counts as a duplicate and 乙 as empty, and kD is sent but,
    // being refused, not logged: 3, 1, 1, 1. In rows 3–4, kA is a duplicate because row 1 above
    // the range holds it. A '|' is sent as typed but logged and stored as '｜'.
    const QList<Case> cases {
        { "one row: from it to the end", 1, 1, U("您好<xm>"),
          { Sent(kA, U("您好甲")), Sent(kB, U("您好丁")), Sent(kC, U("您好丁")), Sent(kD, U("您好戊")) },
          { Logged(kA, U("您好甲"), U("1")), Logged(kB, U("您好丁"), U("4")), Logged(kC, U("您好丁"), U("4")) },
          { 3, 1, 1, 1 }, U("您好<xm>") },
        { "a range: only its rows; a phone above it is a duplicate", 3, 4, U("a|b"),
          { Sent(kB, U("a|b")), Sent(kC, U("a|b")) },
          { Logged(kB, U("a｜b"), U("4")), Logged(kC, U("a｜b"), U("4")) },
          { 2, 0, 1, 0 }, U("a｜b") },
        { "130 characters in three parts", 1, 2, part1 + part2 + part3,
          { Sent(kA, part1), Sent(kA, part2), Sent(kA, part3) },
          { Logged(kA, part1, U("1")), Logged(kA, part2, U("1")), Logged(kA, part3, U("1")) },
          { 3, 0, 0, 1 }, part1 + part2 + part3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty log and no shown texts.
        Exec(U("delete from noteinout"));
        m_captured->shown.clear();
        const int before = int(m_gateway.Sends().size());
        Select(w, c.top, c.bottom);
        answers << Answer { U("短信群发内容"), { c.text } };
        w.SendGroupSms();
        EXPECT_EQ(SendsSince(before), c.sends);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(Texts(), QStringList { BulkSmsCountsText(c.counts) });
        EXPECT_EQ(Stored(U("一般短信")), c.kept);
    }
    // The remembered text is offered; a cancel sends nothing.
    const int before = int(m_gateway.Sends().size());
    m_captured->shown.clear();
    // An answer without values cancels the dialog.
    answers << Answer { U("短信群发内容"), {} };
    w.SendGroupSms();
    EXPECT_EQ(SendsSince(before), QStringList());
    EXPECT_TRUE(Texts().isEmpty());
    // Without an account nothing goes out.
    Account(U("8866"), QString(), QString());
    answers << Answer { U("短信群发内容"), { U("x") } };
    w.SendGroupSms();
    EXPECT_EQ(Texts(), QStringList { U("请先注册用户。") });
    EXPECT_EQ(SendsSince(before), QStringList());
}

TEST_F(BaseListSms, AnEmployeesLogRowsCarryNoCustomerId)
{
    Exec(QStringLiteral("insert into employee (id, number, name, class, bp) values (7, 'E7', '王五', '/员工', %1)").arg(SqlQuote(kA)));
    TFbaseinfo list;
    Open(list, U("员工录入"));
    // The employee list places the SMS button at x 410.
    EXPECT_EQ(list.SpeedButton16->x(), 410);
    list.SetCurrentRow(1);
    answers << Answer { U("短信群发内容"), { U("开会<xm>") } };
    list.SendGroupSms();
    // The employee's log row has no id, because only customers carry one.
    EXPECT_EQ(Log(), QStringList { Logged(kA, U("开会王五")) });

    Exec(U("delete from noteinout"));
    TFwbaseinfo editor;
    Edit(editor, U("员工录入"), 7);
    ASSERT_TRUE(editor.SpeedButton9->isEnabled());
    answers << Answer { U("短信群发内容"), { U("单发") } };
    editor.SpeedButton9->click();
    EXPECT_EQ(Log(), QStringList { Logged(kA, U("单发")) });
}

TEST_F(BaseListSms, TheSevenHundredthRowKeepsTheLinkAlive)
{
    BulkSmsRun run;
    for (int i = 1; i <= 1500; ++i)
        run.rows << SmsRecipientRow { QString::number(i), QString(), QString() };
    run.last = int(run.rows.size()) - 1;
    QStringList events;
    // onRow gets the zero-based index, and events record the 699th to 701st rows.
    run.onRow = [&events](int index) {
        if (index >= 698 && index <= 700)
            events << QStringLiteral("row %1").arg(index + 1);
    };
    int alive = 0;
    run.keepAlive = [&events, &alive] {
        ++alive;
        if (alive == 1)
            events << U("alive");
    };
    const BulkSmsCounts counts = SendBulkSms(run);
    EXPECT_EQ(alive, 2);
    // The first keepAlive falls between the 699th and 700th rows. Over 1500 rows it runs twice.
    EXPECT_EQ(events, (QStringList { U("row 699"), U("alive"), U("row 700"), U("row 701") }));
    // Every row has an empty phone, so all 1500 are counted as empty.
    EXPECT_EQ(counts.empty, 1500);
}

TEST_F(BaseListSms, OneRecordsSmsGoesToEveryNumberAndIsJudgedByEveryMessage)
{
    Customer(12, U("张三"), kA + QLatin1Char(',') + kB);
    const QString part1 = QString(62, QChar(0x597D)), part2 = QString(62, QChar(0x4F60)), part3 = U("请到店取镜。");
    struct Case {
        const char* name;
        QSet<QString> refused;
        QString text;
        QStringList sends, log;
        QString box, kept;
    };
    // Sends go part by part, each part to every number. Each successful send is logged with id 12.
    // Success on all numbers or on none shows a single sentence, and a mix shows the counts. When
    // nothing is sent, the stored text stays at the previous "早".
    const QList<Case> cases {
        { "every part to every number", {}, part1 + part2 + part3,
          { Sent(kA, part1), Sent(kB, part1), Sent(kA, part2), Sent(kB, part2), Sent(kA, part3), Sent(kB, part3) },
          { Logged(kA, part1, U("12")), Logged(kB, part1, U("12")), Logged(kA, part2, U("12")), Logged(kB, part2, U("12")),
            Logged(kA, part3, U("12")), Logged(kB, part3, U("12")) },
          U("短信发送成功。"), part1 + part2 + part3 },
        { "the last number fails", { kB }, U("<xm>，您好"), { Sent(kA, U("张三，您好")), Sent(kB, U("张三，您好")) },
          { Logged(kA, U("张三，您好"), U("12")) }, U("发送成功的条数：1   \r发送失败的条数：1   "), U("<xm>，您好") },
        { "the first number fails", { kA }, U("早"), { Sent(kA, U("早")), Sent(kB, U("早")) }, { Logged(kB, U("早"), U("12")) },
          U("发送成功的条数：1   \r发送失败的条数：1   "), U("早") },
        { "none sent", { kA, kB }, U("晚"), { Sent(kA, U("晚")), Sent(kB, U("晚")) }, {}, U("短信发送失败。"), U("早") },
    };
    TFwbaseinfo w;
    Edit(w, U("零售客户录入"), 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(U("delete from noteinout"));
        m_captured->shown.clear();
        m_gateway.Set([&c](FakeGateway& g) { g.refusedPhones = c.refused; });
        const int before = int(m_gateway.Sends().size());
        answers << Answer { U("短信群发内容"), { c.text } };
        w.SpeedButton9Click();
        EXPECT_EQ(SendsSince(before), c.sends);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(Texts(), QStringList { c.box });
        EXPECT_EQ(Stored(U("一般短信")), c.kept);
    }
    // No number: refused before anything is sent.
    Customer(13, U("李四"), QString());
    TFwbaseinfo none;
    Edit(none, U("零售客户录入"), 13);
    m_captured->shown.clear();
    answers << Answer { U("短信群发内容"), { U("x") } };
    none.SpeedButton9Click();
    EXPECT_EQ(Texts(), QStringList { U("手机号码不正确。") });
}

TEST_F(BaseListSms, ReportsListsAndDocumentsOfTheRecordWaitForTheirWindows)
{
    Customer(12, U("张三"), kA);
    Exec(U("insert into pay (id, nf, yf, bm, employeename) values (5, '2024', '3', '总店', '王五')"));
    const WindowOpener keptQuery = FindWindowOpener(U("TFquery"));
    // With no TFquery opener, the salary editor's report buttons are disabled. The kept opener is
    // restored at the end of the block.
    RegisterWindowOpener(U("TFquery"), {});
    {
        TFwbaseinfo salary;
        Edit(salary, U("工资录入"), 5);
        EXPECT_FALSE(salary.SpeedButton5->isEnabled());
        EXPECT_FALSE(salary.SpeedButton8->isEnabled());
    }
    {
        // ScopedOpener records the fields each opened window receives.
        ScopedOpener reports(U("TFquery"));
        TFwbaseinfo salary;
        Edit(salary, U("工资录入"), 5);
        ASSERT_TRUE(salary.SpeedButton5->isEnabled());
        salary.SpeedButton5->click();
        salary.SpeedButton8->click();
        ASSERT_EQ(reports.opened.size(), 2);
        EXPECT_EQ(reports.opened[0].value(U("ReportName")), U("职员提成查询"));
        // 王五's March 2024 range, built as in SalaryReportParam.
        EXPECT_EQ(reports.opened[0].value(U("ReportParam")), U("王五:2024-03-01:2024-03-31"));
        EXPECT_EQ(reports.opened[1].value(U("ReportName")), U("迟到早退查询"));
        EXPECT_FALSE(reports.opened[1].contains(U("ReportParam")));

        TFwbaseinfo customer;
        Edit(customer, U("零售客户录入"), 12);
        customer.SpeedButton5->click();
        customer.N4Click();
        // The customer report gets number|^|name|^|phone, while N4 gets empty number and name with
        // the phone, matching SmsRecordParam.
        EXPECT_EQ(reports.opened[2].value(U("ReportParam")), U("K12|^|张三|^|") + kA);
        EXPECT_EQ(reports.opened[3].value(U("ReportParam")), U("|^||^|") + kA);
        // After the reports, Fwbaseinfo still points at the last editor shown.
        EXPECT_EQ(Fwbaseinfo, &customer);
    }
    RegisterWindowOpener(U("TFquery"), keptQuery);

    ScopedOpener lists(U("TFbaseinfo"));
    ScopedOpener documents(U("TFwcheck"));
    TFwbaseinfo customer;
    Edit(customer, U("零售客户录入"), 12);
    customer.N9Click();
    customer.N6Click();
    EXPECT_EQ(lists.opened[0].value(U("ListKind")), U("事务录入"));
    // The affairs list gets id:number:name:phone, and the notes list (N6) gets id:name.
    EXPECT_EQ(lists.opened[0].value(U("CustomerContext")), U("12:K12:张三:") + kA);
    EXPECT_EQ(lists.opened[1].value(U("CustomerContext")), U("12:张三"));
    customer.N2Click();
    EXPECT_EQ(documents.opened.last().value(U("DocEntryName")), U("收款单录入"));
    EXPECT_TRUE(customer.SpeedButton1->isEnabled());
    // 开零售单 disables 存盘退出 even when the right is refused.
    OnSet(U("delete from userinfo where id=9201"));
    OnSet(U("insert into userinfo (id, number, name, newsid) values (9201, '', '钱八', 0)"));
    m_main->OperatorName = U("钱八");
    customer.N1Click();
    EXPECT_FALSE(customer.SpeedButton1->isEnabled());
    EXPECT_EQ(documents.opened.size(), 1);
    EXPECT_EQ(Texts().last(), U("对不起，您没有此项操作的权限。"));
}

TEST_F(BaseListSms, TheCardStatementStagesItsRowsForTheDetailWindow)
{
    // Card 50 starts at 100 and has 140 on file.
    OnSet(U("insert into card (id, number, qcmoney, ljmoney) values (50, 'C050', 100, 140)")); // a balance: on the file
    Exec(U("insert into cardinout (id, cardid, rq, runner, description, zjmoney, jsmoney) values (1, 50, '2024-01-05', 'a', '充值', 50, 0)"));
    Exec(U("insert into cardinout (id, cardid, rq, runner, description, zjmoney, jsmoney) values (2, 50, '2024-02-10', 'a', '消费', 0, 30)"));
    Exec(U("insert into cardinout (id, cardid, rq, runner, description, zjmoney, jsmoney) values (3, 50, '2024-02-20', 'a', '充值', 20, 0)"));
    QStringList balances, conditions;
    // The staged rows are read inside the opener, because readtemp no longer exists afterwards.
    ScopedOpener detail(U("TFqdetail"), [&](WindowFields&) {
        QSqlQuery q(m_module->Dbsetdata);
        EXPECT_TRUE(q.exec(U("select ljmoney from readtemp order by rowid")));
        while (q.next())
            balances << q.value(0).toString();
        EXPECT_TRUE(q.exec(U("select cfname||'='||content from readset where rname='储值卡明细查询' and setname='查询条件' order by ord")));
        while (q.next())
            conditions << q.value(0).toString();
    });
    TFwbaseinfo w;
    Edit(w, U("储值卡录入"), 50);
    ASSERT_TRUE(w.SpeedButton9->isEnabled());
    answers << Answer { U("日期录入"), { U("2024-02-01"), U("2024-02-28") } };
    w.SpeedButton9->click();
    ASSERT_EQ(detail.opened.size(), 1);
    EXPECT_EQ(detail.opened[0].value(U("DetailName")), U("储值卡明细查询"));
    // Before 2024-02-01, 100+50 gives the earlier balance of 150. Within the range, -30 gives 120
    // and +20 gives 140.
    EXPECT_EQ(balances, (QStringList { U("120"), U("140") }));
    EXPECT_TRUE(conditions.contains(U("此前余额=150"))) << conditions.join(U(" ")).toStdString();
    EXPECT_TRUE(conditions.contains(U("储值卡号=C050")));
    QSqlQuery gone(m_module->Dbsetdata);
    // After the detail window the staging table is dropped, so selecting from it fails.
    EXPECT_FALSE(gone.exec(U("select * from readtemp")));
}
