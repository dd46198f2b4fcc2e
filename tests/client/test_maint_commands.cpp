// The main window's maintenance commands against a real server (and a
// scripted one for the methods the server does not serve yet): the wage
// copy from the month before, the question before wages already entered are
// replaced, error correction for the super user only, the customer found by
// card opening by its class, attendance records deleted between two dates,
// the clean-up and correction windows, and the commands kept disabled while
// what they lead to is missing.
#include "dialogscript.h"
#include "documentfixture.h"
#include "loginfixture.h"
#include "pickers/pickerlinks.h"
#include "shell/Uerrorcl.h"
#include "shell/Ukhclear.h"
#include "shell/Umain_commands.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese expected texts in this file compare
// correctly against what the client shows.
QString S(const char* text) { return QString::fromUtf8(text); }

// Builds a QStringList from literals in the given order; the tests compare whole lists, so both
// the order and the count of entries matter.
QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list.append(S(t));
    return list;
}

// Answers the questions in turn (Yes when the list runs out) and records them.
class Questions {
public:
    // Installs a presenter that records every question, checks that its caption is 确认, and answers
    // from the list. Once the list is empty it answers Yes, so Questions({ true, false }) gives
    // Yes, No, then Yes for any further question.
    explicit Questions(QList<bool> answers = {}) : m_answers(std::move(answers))
    {
        SetQuestionPresenter([this](const QString& text, const QString& caption) {
            asked.append(text);
            EXPECT_EQ(caption, S("确认"));
            return m_answers.isEmpty() ? true : m_answers.takeFirst();
        });
    }
    // Removes the presenter when the block ends, so answers never leak into the next block or
    // test.
    ~Questions() { SetQuestionPresenter({}); }
    QStringList asked;

private:
    QList<bool> m_answers;
};

class MaintCommands : public DocumentFixture {
protected:
    // Collects the texts of every message shown so far, in order. Comparing the full list also
    // catches a stray extra message.
    QStringList Texts()
    {
        QStringList texts;
        for (const Shown& s : m_captured->shown)
            texts << s.text;
        return texts;
    }
    QStringList PayMonths()
    {
        QSqlQuery q(m_business);
        // Each row reads year-month:name, with the month as stored; 2013 and 1 for 张三 give
        // "2013-1:张三". Months sort numerically, so 12 sorts after 3. Inside one month, rows sort
        // by id, which puts copied rows after the rows already there.
        EXPECT_TRUE(q.exec(S("select nf||'-'||yf||':'||employeename from pay order by nf, cast(yf as integer), id")));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
};

// January wraps to December of the year before. In CustomerEntryKind only the first path segment
// counts: 批发客户 and anything below it is wholesale, 供货商 is supplier, and every other root,
// including an empty class, is retail.
TEST(MaintCommandParts, PreviousMonthAndEntryKindByClass)
{
    EXPECT_EQ(PreviousPayMonth(S("2013"), S("1")), L({ "2012", "12" }));
    EXPECT_EQ(PreviousPayMonth(S("2013"), S("12")), L({ "2013", "11" }));
    const QList<std::pair<const char*, const char*>> kinds {
        { "/零售客户/会员", "零售客户录入" }, { "/批发客户", "批发客户录入" }, { "/批发客户/眼镜店", "批发客户录入" },
        { "/供货商", "供货商录入" }, { "/其他往来", "零售客户录入" }, { "", "零售客户录入" },
        { "/零售客户/供货商", "零售客户录入" }, { "/零售客户/供货商员工", "零售客户录入" }, // the root decides
    };
    for (const auto& [cls, kind] : kinds)
        EXPECT_EQ(CustomerEntryKind(S(cls)), S(kind)) << cls;
}

TEST_F(MaintCommands, WagesCopyFromTheMonthBeforeAndAskBeforeReplacing)
{
    // The systemset pay value is set to the highest pay id inserted, here 2; later tests set it to
    // 3 and 9 the same way.
    Exec(S("delete from pay"));
    Exec(S("insert into pay (id, nf, yf, employeename, yfmoney) values (1, '2012', '12', '张三', 3000), (2, '2012', '12', '李四', 2800)"));
    Exec(S("update systemset set f_value='2' where mkey='标识' and name='pay'"));
    // A business date of 2013-01-15 makes the month dialog start at 2013 and 1, with no leading
    // zero on the month.
    m_main->BusinessDate = S("2013-01-15");
    // Records the fields of each TFbaseinfo window the command would open, instead of showing a
    // real window.
    ScopedOpener list(S("TFbaseinfo"));
    {
        Questions questions;
        DialogScript script;
        script.Then([](TFdialog& d) {
            EXPECT_EQ(d.Inputs, L({ "2013", "1" }));
            d.AcceptDialog();
        });
        // January has no rows yet, so only the copy question is asked; answering Yes copies both
        // December rows into January.
        m_main->N141Click();
        EXPECT_EQ(questions.asked, L({ "是否复制上个月的工资？" }));
    }
    EXPECT_EQ(PayMonths(), L({ "2012-12:张三", "2012-12:李四", "2013-1:张三", "2013-1:李四" }));
    ASSERT_EQ(list.opened.size(), 1);
    EXPECT_EQ(list.opened.at(0), (WindowFields { { S("ListKind"), S("工资录入") }, { S("PayYear"), S("2013") }, { S("PayMonth"), S("1") } }));

    // January has wages now: No to the second question keeps them.
    Exec(S("update pay set yfmoney=3100 where nf='2013'"));
    {
        // Yes to copying, then No to replacing the January wages already entered: the 3100 amounts
        // stay, and the list still opens.
        Questions questions({ true, false });
        DialogScript script;
        script.Then(DialogScript::Ok());
        m_main->N141Click();
        ASSERT_EQ(questions.asked.size(), 2);
        EXPECT_EQ(questions.asked.at(1), S("此月份已经录入了工资，复制上个月的工资将替换此月份已录入的工资，是否继续复制？"));
    }
    EXPECT_EQ(One(S("select count(*) from pay where nf='2013' and yfmoney=3100")).toInt(), 2);
    EXPECT_EQ(list.opened.size(), 2);

    // No copy at all: the list opens on the chosen month; Cancel opens nothing.
    {
        Questions questions({ false });
        DialogScript script;
        script.Then(DialogScript::Ok());
        m_main->N141Click();
        // Cancel on the month dialog opens no list, so the count rises only by the run before it;
        // neither run shows a message.
        script.Then(DialogScript::Cancel());
        m_main->N141Click();
    }
    EXPECT_EQ(list.opened.size(), 3);
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(MaintCommands, ErrorCorrectionOnlyForTheSuperUser)
{
    ScopedOpener window(S("TFerrorcl"));
    // Only the operator name is compared. Any other name is refused with the message, and no
    // window opens.
    m_main->OperatorName = S("张三"); // whatever rights he holds
    m_main->N243Click();
    EXPECT_EQ(Texts(), L({ "只有超级用户才有此项操作的权限。" }));
    EXPECT_TRUE(window.opened.isEmpty());
    m_main->OperatorName = S("超级用户");
    m_main->N243Click();
    // On failure, the messages shown are printed to explain why the window did not open.
    EXPECT_EQ(window.opened.size(), 1) << Texts().join(QLatin1Char(' ')).toStdString();
}

TEST_F(MaintCommands, SwipeOpensTheCustomerByItsClass)
{
    Exec(S("delete from customer"));
    // A customer can be found by its card (hykh) or its phone number (bp). Each root class appears
    // once, and 其他 stands for a class outside the known roots.
    Exec(S("insert into customer (id, number, name, class, hykh, bp) values "
           "(11, 'L1', '零售甲', '/零售客户', 'H001', '13900000001'), (12, 'P1', '批发乙', '/批发客户/眼镜店', 'H002', ''), "
           "(13, 'G1', '供货丙', '/供货商', '', '13900000003'), (14, 'Q1', '其他丁', '/其他', 'H004', '')"));
    ScopedOpener record(S("TFwbaseinfo"));
    const QList<std::pair<const char*, const char*>> cases {
        { "H001", "零售客户录入|11" }, { "13900000001", "零售客户录入|11" }, { "H002", "批发客户录入|12" },
        { "13900000003", "供货商录入|13" }, { "H004", "零售客户录入|14" },
    };
    for (const auto& [typed, expected] : cases) {
        DialogScript script;
        script.Then([typed](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S(typed));
            d.AcceptDialog();
        });
        m_main->SpeedButton14Click();
        ASSERT_FALSE(record.opened.isEmpty()) << typed;
        const WindowFields& f = record.opened.last();
        // Entry kind and record id are joined as "kind|id". For example, the card H002 finds
        // customer 12 under /批发客户/眼镜店, giving "批发客户录入|12".
        EXPECT_EQ(f.value(S("EntryKind")) + QLatin1Char('|') + f.value(S("RecordId")), S(expected)) << typed;
        EXPECT_EQ(f.value(S("EntryAction")), S("修改"));
    }
    const qsizetype opened = record.opened.size();
    // An unknown card, and texts with quotes that would widen a condition spliced into SQL text,
    // must each match no customer. Each one shows the not-found message and opens nothing.
    for (const char* typed : { "H999", "x' or '1'='1", "' or hykh<>'" }) {
        DialogScript script;
        script.Then([typed](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S(typed));
            d.AcceptDialog();
        });
        m_main->SpeedButton14Click();
    }
    EXPECT_EQ(record.opened.size(), opened);
    EXPECT_EQ(Texts(), L({ "对不起，此客户不存在。", "对不起，此客户不存在。", "对不起，此客户不存在。" }));
}

TEST_F(MaintCommands, AttendanceDeletedBetweenBothDatesIncluded)
{
    Exec(S("delete from timebook"));
    Exec(S("insert into timebook (id, rq, employeeid, bsmc) values (1, '2024-03-01', 1, '早班'), (2, '2024-03-02', 1, '早班'), "
           "(3, '2024-03-03', 1, '早班'), (4, '2024-03-04', 1, '早班')"));
    // Returns a dialog step that fills the start and end dates and accepts.
    auto range = [](const char* from, const char* to) {
        return [=](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S(from));
            d.Find<QLineEdit>(S("edit2"))->setText(S(to));
            d.AcceptDialog();
        };
    };
    {
        Questions questions;
        DialogScript script;
        // The confirmation comes before the dialog, so it is asked even when the typed date is
        // then refused. The quote in the start date makes that date invalid, and no rows are
        // deleted.
        script.Then(range("2024-03-05' or '1'='1", "2024-03-09"));
        m_main->N236Click();
        EXPECT_EQ(questions.asked, L({ "是否真的删除某段时间内的考勤记录？" }));
    }
    EXPECT_EQ(One(S("select count(*) from timebook")).toInt(), 4) << "a quote in a typed date is no date";
    {
        Questions questions({ false });
        DialogScript script;
        // Answering No to the question ends the command before the date dialog appears.
        m_main->N236Click();
        EXPECT_TRUE(script.modes.isEmpty()) << "No asks for no dates";
    }
    {
        Questions questions;
        DialogScript script;
        // Both ends of the range are included: days 02 and 03 are deleted, and 01 and 04 stay.
        script.Then(range("2024-03-02", "2024-03-03"));
        m_main->N236Click();
    }
    QSqlQuery q(m_business);
    // The subquery sorts the dates so that the joined text comes out in a fixed order.
    ASSERT_TRUE(q.exec(S("select group_concat(rq, ' ') from (select rq from timebook order by rq)")) && q.next());
    EXPECT_EQ(q.value(0).toString(), S("2024-03-01 2024-03-04"));
    // The first message is the refusal of the quoted date and the second is the inclusive delete;
    // the No run showed nothing.
    EXPECT_EQ(Texts(), L({ "起始日期【2024-03-05' or '1'='1】不是有效的日期，请按2026-03-01的格式输入。", "考勤记录已删除。" }));
}

// The dates of 删除考勤记录 are read as dates: a month typed without its
// zero is that month (and not every later month that sorts below it as
// text), a date the calendar lacks or a period that ends before it begins
// is refused and deletes nothing.
TEST_F(MaintCommands, AttendanceDatesAreReadAsDates)
{
    // Each case starts from the same five days. The first case keeps 2026-11-05 even though that
    // text sorts below 2026-3-31, which shows that the comparison is on dates and not on text.
    const struct {
        const char* from;
        const char* to;
        const char* left;    // the days kept
        const char* refusal; // the dialog's words, or none
    } cases[] = {
        { "2026-03-01", "2026-3-31", "2026-02-28 2026-04-01 2026-11-05", "" },
        { "2026/3/1", "2026.03.31", "2026-02-28 2026-04-01 2026-11-05", "" },
        { "2026-02-30", "2026-03-31", "2026-02-28 2026-03-01 2026-03-31 2026-04-01 2026-11-05",
          "起始日期【2026-02-30】不是有效的日期，请按2026-03-01的格式输入。" },
        { "2026-03-01", "三月底", "2026-02-28 2026-03-01 2026-03-31 2026-04-01 2026-11-05",
          "终止日期【三月底】不是有效的日期，请按2026-03-01的格式输入。" },
        { "2026-04-01", "2026-3-31", "2026-02-28 2026-03-01 2026-03-31 2026-04-01 2026-11-05",
          "起始日期【2026-04-01】晚于终止日期【2026-03-31】，请重新输入。" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        Exec(S("delete from timebook"));
        Exec(S("insert into timebook (id, rq, employeeid, bsmc) values (1, '2026-02-28', 1, '早班上班'), (2, '2026-03-01', 1, '早班上班'), "
               "(3, '2026-03-31', 1, '早班上班'), (4, '2026-04-01', 1, '早班上班'), (5, '2026-11-05', 1, '早班上班')"));
        // Messages are cleared per case, because each case checks its own list of texts.
        m_captured->shown.clear();
        Questions questions;
        DialogScript script;
        script.Then([&](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S(c.from));
            d.Find<QLineEdit>(S("edit2"))->setText(S(c.to));
            d.AcceptDialog();
        });
        m_main->N236Click();
        QSqlQuery q(m_business);
        ASSERT_TRUE(q.exec(S("select group_concat(rq, ' ') from (select rq from timebook order by rq)")) && q.next());
        EXPECT_EQ(q.value(0).toString(), S(c.left));
        // An empty refusal means the case must succeed, showing only the deletion message.
        EXPECT_EQ(Texts(), *c.refusal ? L({ c.refusal }) : L({ "考勤记录已删除。" }));
    }
}

TEST_F(MaintCommands, ErrorCorrectionWindowRunsAndCloses)
{
    Exec(S("delete from customer where id=900"));
    // A balance of 0.000001 is the kind of leftover that error correction must reduce to zero.
    Exec(S("insert into customer (id, number, name, class, ysmoney) values (900, 'E1', '误差', '/零售客户', 0.000001)"));
    TFerrorcl w;
    EXPECT_EQ(w.windowTitle(), S("误差处理"));
    EXPECT_EQ(w.RunButton->text(), S("误差处理(&E)"));
    {
        // Declining the question runs nothing and shows nothing.
        Questions questions({ false });
        w.Run();
        EXPECT_EQ(questions.asked, L({ "误差处理将对存在误差的数据值进行处理，是否真的进行误差处理？" }));
    }
    EXPECT_TRUE(m_captured->shown.isEmpty());
    // The window is shown first so that the test can prove the successful run closes it and leaves
    // it enabled.
    w.show();
    {
        Questions questions;
        w.Run();
    }
    EXPECT_EQ(Texts(), L({ "误差处理完成。" }));
    EXPECT_EQ(One(S("select ysmoney from customer where id=900")).toDouble(), 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isEnabled());
}

// The replies of khclear and fyj are scripted, so every answer the windows
// and commands know is shown.
class ScriptedCommands : public ClientFixture {
protected:
    // Uses the client fixture without the document one, so every reply comes from the scripted
    // server. Fmain points at the same window and is cleared in TearDown before the base teardown,
    // so it never outlives m_main.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientFixture::SetUp());
        m_main = std::make_unique<TFmain>();
        m_main->OperatorName = S("超级用户");
        m_main->BusinessDate = S("2024-03-01");
        Fmain = m_main.get();
    }
    void TearDown() override
    {
        m_main.reset();
        Fmain = nullptr;
        ClientFixture::TearDown();
    }
    std::unique_ptr<TFmain> m_main;
};

TEST_F(ScriptedCommands, CleanUpAndUndoMonthEndReplies)
{
    QString reply;
    // "open" requests get rows, and every other request gets Ok with the current reply. The reply
    // is captured by reference, so changing it between runs changes the server's answer.
    ScriptedServer server([&reply](const QCborMap& request) {
        if (request.value(QStringLiteral("op")).toString() == QLatin1String("open"))
            return ScriptedServer::Rows();
        QCborMap m = ScriptedServer::Ok();
        m.insert(QStringLiteral("result"), reply);
        return m;
    });
    m_module->ConnectServer(QStringLiteral("127.0.0.1"), server.port);
    // Counts the requests so far whose method has the given name.
    auto calls = [&server](const char* method) {
        int n = 0;
        for (const QCborMap& r : server.Requests())
            n += r.value(QStringLiteral("method")).toString() == QLatin1String(method);
        return n;
    };
    // "false" becomes the generic failure text; any other reply, including "true", is shown
    // exactly as sent, under the caption 提示.
    const QList<std::pair<const char*, const char*>> undo { { "false", "操作失败。" }, { "true", "true" }, { "本月已经结存，不能反月结。", "本月已经结存，不能反月结。" } };
    for (const auto& [answer, shown] : undo) {
        reply = S(answer);
        m_captured->shown.clear();
        Questions questions;
        m_main->N234Click();
        EXPECT_EQ(questions.asked, L({ "反月结将取消上次所做的月结存，建议反月结前先做个数据备份，是否真的进行反月结？" }));
        ASSERT_EQ(m_captured->shown.size(), 1);
        EXPECT_EQ(m_captured->shown.at(0), (Shown { S(shown), S("提示") }));
    }
    {
        // Declining the question sends no request, so fyj is called once per case above: three
        // times in all.
        Questions questions({ false });
        m_main->N234Click();
    }
    EXPECT_EQ(calls("fyj"), 3);

    TFkhclear w;
    EXPECT_EQ(w.windowTitle(), S("零售客户清理"));
    w.show();
    // The window says which customers go: those the server deletes.
    QStringList lines;
    // The first two labels, in child order, spell out which customers the clean-up removes.
    for (const QLabel* l : w.findChildren<QLabel*>())
        lines << l->text();
    EXPECT_EQ(lines.mid(0, 2), L({ "零售客户清理将清除应收款和应付款都为零，且没有单据或草稿、积分、储值卡、",
                                   "借进借出商品，也不是单据中的介绍人的零售客户，连同他们的病历、备注和商品记录。" }));
    m_captured->shown.clear();
    {
        // Clean-up needs two Yes answers. No to the second confirmation sends no khclear request.
        Questions questions({ true, false });
        w.Run();
        EXPECT_EQ(questions.asked, L({ "零售客户清理将清除应收款和应付款都为零，且没有单据或草稿、积分、储值卡、借进借出商品，"
                                       "也不是单据中的介绍人的零售客户，被清除的数据将不可以恢复，是否真的进行客户清理？",
                                       "请再次确认，是否真的进行客户清理？" }));
    }
    EXPECT_EQ(calls("khclear"), 0);
    // A "false" reply shows nothing and leaves the window open and enabled, so the user can try
    // again.
    reply = S("false");
    {
        Questions questions;
        w.Run();
    }
    EXPECT_EQ(calls("khclear"), 1);
    EXPECT_TRUE(m_captured->shown.isEmpty());
    EXPECT_TRUE(w.isVisible()) << "a refusal leaves the window open";
    EXPECT_TRUE(w.isEnabled());
    // A "true" reply shows the fixed completion text and closes the window.
    reply = S("true");
    {
        Questions questions;
        w.Run();
    }
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { S("零售客户清理完成。"), S("提示") } }));
    EXPECT_FALSE(w.isVisible());
    // Customers kept: the server's count is what the shop reads.
    const QString kept = S("零售客户清理完成：清除了2个零售客户；保留了1个仍有往来的零售客户（持有储值卡1个）。");
    // Any other reply, such as the server's count of customers removed and kept, is shown exactly
    // as sent, and the window still closes.
    reply = kept;
    m_captured->shown.clear();
    TFkhclear again;
    again.show();
    {
        Questions questions;
        again.Run();
    }
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { kept, S("提示") } }));
    EXPECT_FALSE(again.isVisible());
}

TEST_F(MaintCommands, CommandsWaitForWhatTheyLeadTo)
{
    // With every opener registered, the listed commands are always available. N141 and
    // SpeedButton14 are available exactly when the window they open has an opener.
    RegisterAllWindowOpeners();
    auto available = [](const char* control) { return NavEntryAvailable(*FindNavEntry(S(control))); };
    for (const char* control : { "N243", "N197", "N236", "N261", "N262", "N234", "N171" })
        EXPECT_TRUE(available(control)) << control;
    // The salary list and the record window.
    EXPECT_EQ(available("N141"), HasWindowOpener(S("TFbaseinfo")));
    EXPECT_EQ(available("SpeedButton14"), HasWindowOpener(S("TFwbaseinfo")));
    {
        ScopedOpener list(S("TFbaseinfo")), record(S("TFwbaseinfo"));
        EXPECT_TRUE(available("N141"));
        EXPECT_TRUE(available("SpeedButton14"));
    }
    m_captured->shown.clear();
}

} // namespace

// A clerk whose user belongs to one department copies and is asked about
// that department's rows only; a month typed "03" is March; a month before
// with nothing to copy says so.
TEST_F(MaintCommands, AWageCopyKeepsToTheClerksDepartmentsAndItsMonth)
{
    Exec(S("delete from pay"));
    Exec(S("delete from userinfo where id=61"));
    Exec(S("delete from userright where userid=61"));
    // User 61 belongs to the store 东店 and holds the wage right through userright.
    Exec(S("insert into userinfo (id, number, name, store) values (61, '61', '东店文员', '东店')"));
    Exec(S("insert into userright (id, userid, rightid, ifhave) select 9061, 61, id, 'true' from rightinfo where name='工资管理权限'"));
    // February has one 东店 row and one 西店 row; March has only a 西店 row, with the id counter at 3.
    Exec(S("insert into pay (id, nf, yf, bm, employeename, yfmoney) values (1, '2013', '2', '东店', '张三', 3000), (2, '2013', '2', '西店', '李四', 2800), "
           "(3, '2013', '3', '西店', '李四', 3300)"));
    Exec(S("update systemset set f_value='3' where mkey='标识' and name='pay'"));
    ASSERT_EQ(m_module->Call(S("login"), { S("东店文员"), QString() }), S("true"));
    m_module->Call(S("setparam"), { S("东店文员|2013-03-05") });
    m_main->OperatorName = S("东店文员");
    m_main->BusinessDate = S("2013-03-05");
    ScopedOpener list(S("TFbaseinfo"));
    {
        Questions questions;
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S("2013"));
            // The month "03" is read as March, and the list then opens with PayMonth "3".
            d.Find<QLineEdit>(S("edit2"))->setText(S("03"));
            d.AcceptDialog();
        });
        m_main->N141Click();
        // 西店's March row is not his: nothing of his is replaced.
        EXPECT_EQ(questions.asked, L({ "是否复制上个月的工资？" }));
    }
    // Only 东店's February row is copied. It gets a new id after 3, so it sorts after 西店's March
    // row, while 西店's February row is not copied.
    EXPECT_EQ(PayMonths(), L({ "2013-2:张三", "2013-2:李四", "2013-3:李四", "2013-3:张三" }));
    EXPECT_EQ(One(S("select sum(yfmoney) from pay where yf='3' and bm='西店'")).toDouble(), 3300) << "西店's bonus stays";
    ASSERT_EQ(list.opened.size(), 1);
    EXPECT_EQ(list.opened.at(0).value(S("PayMonth")), S("3"));

    // April from a March that has his row: copied; May from an empty April
    // of another year says there is nothing to copy.
    Exec(S("delete from pay where yf='3' and bm='东店'"));
    Exec(S("update pay set yf='03' where yf='3'"));
    Exec(S("insert into pay (id, nf, yf, bm, employeename, yfmoney) values (9, '2013', '03', '东店', '张三', 3100)"));
    Exec(S("update systemset set f_value='9' where mkey='标识' and name='pay'"));
    {
        Questions questions;
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S("2013"));
            d.Find<QLineEdit>(S("edit2"))->setText(S("4"));
            d.AcceptDialog();
        });
        m_main->N141Click();
    }
    // April receives only 东店's 3100 row; 西店's March row stays out.
    EXPECT_EQ(One(S("select group_concat(employeename||yfmoney) from pay where yf='4'")).toString(), S("张三3100.0"));
    m_captured->shown.clear();
    {
        Questions questions;
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S("2014"));
            d.Find<QLineEdit>(S("edit2"))->setText(S("5"));
            d.AcceptDialog();
        });
        // April 2014 has no rows, so the message says there is nothing to copy. The list still
        // opens, which makes three openings in all.
        m_main->N141Click();
    }
    EXPECT_EQ(Texts(), L({ "上个月没有录入工资，没有可复制的工资。" }));
    EXPECT_EQ(list.opened.size(), 3);
}
