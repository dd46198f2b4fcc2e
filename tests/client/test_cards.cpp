// Stored-value cards against a real server: the dialog's top-up, payment and
// swipe modes with their checks in order, the card commands of the main
// window storing exactly what happened, two counters paying from one card at
// once, and the card statement staged for the detail window.
#include "dialogcases.h"
#include "dialogscript.h"
#include "documentfixture.h"
#include "loginfixture.h"
#include "pickers/cardstatement.h"
#include "pickers/pickerlinks.h"
#include "shell/Uerrorcl.h"
#include "shell/Ukhclear.h"
#include "shell/openers.h"

#include <QGroupBox>
#include <QImage>

#include <QLabel>
#include <QSqlQuery>
#include <array>
#include <thread>

namespace {

// Every literal in these tests is UTF-8, so all card numbers, messages and field names go through
// QString::fromUtf8 rather than a Latin-1 conversion.
QString S(const char* text) { return QString::fromUtf8(text); }

// Builds the typed fields in the order given, so a case can leave out a field just by not listing
// it.
Fields F(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Fields fields;
    for (const auto& [name, text] : pairs)
        fields.append({ S(name), S(text) });
    return fields;
}

QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list.append(S(t));
    return list;
}

// Each test starts from one card, K001 with id 1, a balance (ljmoney) of 150, qcmoney 100 and
// password 123, and with no movements and no customers.
class Cards : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        // Clearing cardinout and customer along with card keeps movements and members left by an
        // earlier test out of counts and look-ups.
        for (const char* table : { "card", "cardinout", "customer" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        // The balance of 150 is what the payment cases' edges rest on: paying 150 leaves 0, 149.99
        // leaves 0.01, and 150.01 is refused.
        Exec(S("insert into card (id, number, name, ljmoney, qcmoney, mima) values (1, 'K001', '王丽', 150, 100, '123')"));
        Exec(S("update systemset set f_value='1' where mkey='标识' and name='card'"));
    }
    void TearDown() override
    {
        SetQuestionPresenter({});
        DocumentFixture::TearDown();
    }
    // Reads the stored balance back from the database; doubles compare exactly here because every
    // expected value comes from the same sums.
    double Balance() { return One(S("select ljmoney from card where number='K001'")).toDouble(); }
};

TEST_F(Cards, TopUpPaymentAndSwipeModesCheckInOrder)
{
    const QString topUp = S("储值卡充值"), pay = S("储值卡消费"), swipe = S("刷卡");
    // Each case gives the mode, the typed fields, the results of an accepted dialog and whether it
    // is accepted; a refused case also gives the message and the field that must get focus. Top-up
    // results are card, amount, note (default 储值卡充值。 when edit3 is empty) and new balance, e.g.
    // 150 + 20.5 = 170.5. The swipe results are a where condition with each quote doubled.
    const QList<DialogCase> cases {
        { topUp, {}, F({ { "edit1", "K001" }, { "edit2", "20.5" } }), L({ "K001", "20.5", "储值卡充值。", "170.5" }), true },
        { topUp, {}, F({ { "edit1", "K001" }, { "edit2", "0.01" }, { "edit3", "现金" } }), L({ "K001", "0.01", "现金", "150.01" }), true },
        { topUp, {}, F({ { "edit2", "20" } }), {}, false, S("请输入储值卡号。"), S("edit1") },
        { topUp, {}, F({ { "edit1", "K999" }, { "edit2", "20" } }), {}, false, S("此储值卡不存在，请先在储值卡信息里添加此卡的信息。"), S("edit1") },
        { topUp, {}, F({ { "edit1", "K' or ''='" }, { "edit2", "20" } }), {}, false, S("此储值卡不存在，请先在储值卡信息里添加此卡的信息。") },
        { topUp, {}, F({ { "edit1", "K001" } }), {}, false, S("请输入充值金额。"), S("edit2") },
        { topUp, {}, F({ { "edit1", "K001" }, { "edit2", "abc" } }), {}, false, S("充值金额请输入数字。"), S("edit2") },
        { topUp, {}, F({ { "edit1", "K001" }, { "edit2", "0" } }), {}, false, S("充值金额请输入正数。"), S("edit2") },
        { topUp, {}, F({ { "edit1", "K001" }, { "edit2", "-5" } }), {}, false, S("充值金额请输入正数。"), S("edit2") },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "150" }, { "MaskEdit1", "123" } }), L({ "K001", "150", "储值卡消费。", "0" }), true },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "149.99" }, { "MaskEdit1", "123" } }), L({ "K001", "149.99", "储值卡消费。", "0.01" }), true },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "150.01" }, { "MaskEdit1", "123" } }), {}, false, S("此储值卡的余额不足，不能进行此次消费。"), S("edit2") },
        // The amount is checked before the password.
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "abc" }, { "MaskEdit1", "bad" } }), {}, false, S("消费金额请输入数字。"), S("edit2") },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "0" }, { "MaskEdit1", "123" } }), {}, false, S("消费金额请输入正数。"), S("edit2") },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "-5" }, { "MaskEdit1", "123" } }), {}, false, S("消费金额请输入正数。"), S("edit2") },
        { pay, {}, F({ { "edit1", "K001" } }), {}, false, S("请输入消费金额。"), S("edit2") },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "10" }, { "MaskEdit1", "bad" } }), {}, false, S("储值卡的密码不正确，请重新输入。"), S("MaskEdit1") },
        { pay, {}, F({ { "edit1", "K001" }, { "edit2", "10" }, { "MaskEdit1", "' or ''='" } }), {}, false, S("储值卡的密码不正确，请重新输入。"), S("MaskEdit1") },
        { swipe, {}, F({ { "edit1", "13900001111" } }), L({ "(hykh='13900001111' or bp='13900001111')" }), true },
        { swipe, {}, F({ { "edit1", "x' or '1'='1" } }), L({ "(hykh='x'' or ''1''=''1' or bp='x'' or ''1''=''1')" }), true },
        { swipe, {}, {}, {}, false, S("请输入会员卡号。") },
    };
    // All cases run against the same captured messages, one after another.
    for (const DialogCase& c : cases)
        CheckDialogCase(*m_captured, c);
    // The cases only return results, so even the accepted top-ups and payments leave the stored
    // balance at 150.
    EXPECT_EQ(Balance(), 150) << "the dialog writes nothing";
}

TEST_F(Cards, LeavingTheCardFieldShowsTheBalanceAndCancelNeedsNoCard)
{
    DialogScript script;
    script.Then([](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("储值卡充值"));
        // The detail button is enabled exactly when the detail window can be opened.
        EXPECT_EQ(d.findChild<QToolButton*>(S("cardDetail"))->isEnabled(), DetailWindowAvailable());
        d.Find<QLineEdit>(S("edit1"))->setText(S("K001"));
        // Leaving edit1 triggers the card look-up; processEvents lets it finish before cardmoney
        // is read.
        d.focusNextChild();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.Text(S("cardmoney")), S("150"));
        // Leaving it empty brings the focus back with the message.
        d.Find<QLineEdit>(S("edit1"))->setFocus();
        d.Find<QLineEdit>(S("edit1"))->clear();
        d.focusNextChild();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.focusWidget(), d.Control(S("edit1")));
        d.CancelButton->click();
    });
    DialogOutcome outcome = AskDialog(S("储值卡充值"));
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(outcome.results.isEmpty());
    // Exactly one message: the one from leaving the card field empty. Cancelling shows nothing.
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { S("请输入储值卡号。"), S("提示") } }));

    // Cancel straight away with the card field empty: no look-up, no box.
    script.Then([](TFdialog& d) { d.CancelButton->click(); });
    outcome = AskDialog(S("储值卡消费"));
    EXPECT_FALSE(outcome.accepted);
    // The count stays at one; the last text is streamed so that a stray message can be seen when
    // this fails.
    EXPECT_EQ(m_captured->shown.size(), 1) << m_captured->shown.last().text.toStdString();
}

TEST_F(Cards, CommandsStoreTheMovementAndShowTheNewBalance)
{
    // Makes a script step that fills card, amount, password (only if the dialog has MaskEdit1) and
    // note, then accepts the dialog.
    auto type = [](const char* card, const char* amount, const char* password, const char* note) {
        return [=](TFdialog& d) {
            d.Find<QLineEdit>(S("edit1"))->setText(S(card));
            d.Find<QLineEdit>(S("edit2"))->setText(S(amount));
            if (QLineEdit* pw = d.Find<QLineEdit>(S("MaskEdit1")))
                pw->setText(S(password));
            d.Find<QLineEdit>(S("edit3"))->setText(S(note));
            d.AcceptDialog();
        };
    };
    {
        DialogScript script;
        // With the note empty, the stored description becomes 储值卡充值。, as the rows below show.
        script.Then(type("K001", "20.5", "", ""));
        m_main->N261Click();
    }
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_EQ(m_captured->shown.at(0), (Shown { S("此储值卡已充值：【20.5】，充值后此卡的余额为：【170.5】。"), S("提示") }));
    EXPECT_EQ(Balance(), 170.5);
    {
        DialogScript script;
        // Pays the whole 170.5, which leaves exactly 0, and uses the note as the movement's
        // description.
        script.Then(type("K001", "170.5", "123", "眼镜一副"));
        m_main->N262Click();
    }
    ASSERT_EQ(m_captured->shown.size(), 2);
    EXPECT_EQ(m_captured->shown.at(1).text, S("此储值卡已消费：【170.5】，消费后此卡的余额为：【0】。"));
    EXPECT_EQ(Balance(), 0);
    QSqlQuery q(m_business);
    // Ordered by id, so the top-up row comes before the payment row.
    ASSERT_TRUE(q.exec(S("select cardid, rq, runner, description, zjmoney, jsmoney from cardinout order by id")));
    QStringList rows;
    // Each row is joined with '/'; QString::number prints 20.5 as "20.5" and 0 as "0", so zero
    // amounts compare as plain text.
    while (q.next())
        rows << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              QString::number(q.value(4).toDouble()), QString::number(q.value(5).toDouble()) }
                    .join(QLatin1Char('/'));
    // A top-up fills zjmoney and a payment fills jsmoney; the other column of each row stays 0.
    EXPECT_EQ(rows, L({ "1/2024-03-01/超级用户/储值卡充值。/20.5/0", "1/2024-03-01/超级用户/眼镜一副/0/170.5" }));

    // Cancelled: nothing is sent.
    {
        // The script has no steps, so the dialog is cancelled.
        DialogScript script;
        m_main->N262Click();
    }
    // No third message and no third row.
    EXPECT_EQ(m_captured->shown.size(), 2);
    EXPECT_EQ(One(S("select count(*) from cardinout")).toInt(), 2);
}

TEST_F(Cards, TwoCountersPayingAtOnceNeverOverdraw)
{
    // Both dialogs saw 150; each pays 100. The server serves one.
    std::atomic<int> ready { 0 };
    // Each thread writes only its own slot, so the two replies need no lock.
    std::array<QString, 2> replies;
    // Each counter has its own connection and login. If the login fails, its reply stays empty and
    // the sorted comparison below fails.
    auto counter = [&](int i) {
        WireClient link;
        if (!ConnectLoggedIn(link, s_server->port))
            return;
        link.call(S("setparam"), { S("超级用户|2024-03-01") });
        // A spin barrier: neither thread sends its payment until both are logged in, so the two
        // calls overlap as much as possible.
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        replies[i] = link.call(S("cardinout"), { S("消费|K001|100|") });
    };
    // Five rounds give the race more chances to show an overdraw.
    for (int round = 0; round < 5; ++round) {
        // Each round starts again from a balance of 150 and no movements, and resets the barrier
        // before the threads start.
        Exec(S("update card set ljmoney=150 where id=1"));
        Exec(S("delete from cardinout"));
        ready = 0;
        std::thread a(counter, 0), b(counter, 1);
        a.join();
        b.join();
        // Which thread wins varies, so the replies are sorted; "true" sorts before the Chinese
        // message because ASCII code points are lower.
        QStringList sorted { replies[0], replies[1] };
        sorted.sort();
        EXPECT_EQ(sorted, L({ "true", "此储值卡的余额不足，不能进行此次消费。" })) << round;
        // 150 − 100 = 50, with one movement stored: the second payment neither went through nor
        // left a row.
        EXPECT_EQ(Balance(), 50) << round;
        EXPECT_EQ(One(S("select count(*) from cardinout")).toInt(), 1) << round;
    }
}

TEST(CardStatement, OpeningBalanceCutAndRunningBalance)
{
    // Each case holds the card's qcmoney, the amounts added and taken before the period, the
    // movements inside it, the opening text shown and the running balance after each movement.
    struct Case {
        double q, added, taken;
        QList<CardMovement> movements;
        QString opening;
        QList<double> running;
    };
    // 100 + 50 − 30 = 120. The opening is cut rather than rounded, and toward zero: 10.239 gives
    // 10.23 and −10.239 gives −10.23.
    const QList<Case> cases {
        { 100, 50, 30, {}, S("120"), {} },
        { 10.239, 0, 0, {}, S("10.23"), {} },
        { -10.239, 0, 0, {}, S("-10.23"), {} },
        { 0, 10.23, 0, {}, S("10.23"), {} },
        // The running balance goes on from the uncut 10.239.
        { 10.239, 0, 0, { { 7, S("2024-03-01"), S("甲"), S("a"), 5, 0 }, { 9, S("2024-03-01"), S("乙"), S("b"), 0, 15.239 } }, S("10.23"), { 15.239, 0 } },
    };
    for (const Case& c : cases) {
        const CardStatement statement = MakeCardStatement(c.q, c.added, c.taken, c.movements);
        EXPECT_EQ(statement.opening, c.opening) << c.q;
        QList<double> running;
        for (const CardStatementRow& row : statement.rows)
            running.append(row.ljmoney);
        EXPECT_EQ(running, c.running) << c.q;
    }
    // CardMoneyText hides floating-point noise: 0.1 + 0.2 prints 0.3, and 150 − 149.99 prints
    // 0.01.
    EXPECT_EQ(CardMoneyText(150 + 20.5), S("170.5"));
    EXPECT_EQ(CardMoneyText(150 - 149.99), S("0.01"));
    EXPECT_EQ(CardMoneyText(0.1 + 0.2), S("0.3"));
}

TEST_F(Cards, StatementIsStagedForTheDetailWindowAndDroppedAfter)
{
    // Before the period +50 and -30 on an opening of 100; inside it two
    // movements of one date (listed by id) and one later.
    Exec(S("insert into cardinout (id, cardid, rq, runner, description, zjmoney, jsmoney) values "
           "(1, 1, '2024-01-05', '甲', '充值', 50, 0), (2, 1, '2024-01-20', '甲', '消费', 0, 30), "
           "(5, 1, '2024-02-10', '乙', '消费二', 0, 20), (4, 1, '2024-02-10', '乙', '充值二', 10.5, 0), "
           "(6, 1, '2024-02-29', '丙', '末日', 0, 1), (7, 1, '2024-03-01', '丙', '期后', 0, 99)"));
    QStringList staged, conditions;
    // The opener's callback runs in place of opening TFqdetail. It reads readtemp and readset
    // then, because readtemp is dropped once the window is done.
    ScopedOpener detail(S("TFqdetail"), [&](WindowFields& fields) {
        EXPECT_EQ(fields.value(S("DetailName")), S("储值卡明细查询"));
        EXPECT_EQ(fields.value(S("ParentWhere")), QString());
        QSqlQuery q(m_module->Dbsetdata);
        // Rowid order is the order in which the rows were staged.
        EXPECT_TRUE(q.exec(S("select id, rq, number, runner, description, zjmoney, jsmoney, ljmoney from readtemp order by rowid")));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 8; ++i)
                row << q.value(i).toString();
            staged << row.join(QLatin1Char('|'));
        }
        // The stored conditions are the card number, the period and the opening balance.
        EXPECT_TRUE(q.exec(S("select content from readset where rname='储值卡明细查询' and setname='查询条件' order by ord")));
        while (q.next())
            conditions << q.value(0).toString();
    });
    TFdialog d;
    d.DialogMode = S("储值卡消费");
    d.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.findChild<QToolButton*>(S("cardDetail"))->isEnabled()) << "the detail window is there";
    d.Find<QLineEdit>(S("edit1"))->setText(S("K001"));
    {
        DialogScript script;
        script.Then([](TFdialog& period) {
            period.Find<QLineEdit>(S("edit1"))->setText(S("2024-02-01"));
            period.Find<QLineEdit>(S("edit2"))->setText(S("2024-02-29"));
            period.AcceptDialog();
        });
        // Asks for the period through a 日期录入 dialog, which the script fills with February.
        ShowCardDetail(d);
        EXPECT_EQ(script.modes, L({ "日期录入" }));
    }
    ASSERT_EQ(detail.opened.size(), 1);
    // The opening is 100 + 50 − 30 = 120 from the two January movements; the 2024-03-01 row falls
    // after the period.
    EXPECT_EQ(conditions, L({ "K001", "2024-02-01", "2024-02-29", "120" }));
    // Id 4 comes before id 5 on the same date even though 5 was inserted first. Running balance:
    // 120 + 10.5 = 130.5, − 20 = 110.5, − 1 = 109.5. The number column stays empty.
    EXPECT_EQ(staged, L({ "4|2024-02-10||乙|充值二|10.5|0|130.5", "5|2024-02-10||乙|消费二|0|20|110.5", "6|2024-02-29||丙|末日|0|1|109.5" }));
    QSqlQuery q(m_module->Dbsetdata);
    // The query fails because the table no longer exists.
    EXPECT_FALSE(q.exec(S("select count(*) from readtemp"))) << "readtemp is dropped after the detail window";

    // A card that is not there stops before the period is asked.
    d.Find<QLineEdit>(S("edit1"))->setText(S("K' or ''='"));
    {
        DialogScript script;
        // The script has no steps, so any period dialog would go unanswered; none is asked.
        ShowCardDetail(d);
        EXPECT_TRUE(script.modes.isEmpty());
    }
    EXPECT_EQ(m_captured->shown.last().text, S("此储值卡不存在，请先在储值卡信息里添加此卡的信息。"));
    // The opener is not called a second time.
    EXPECT_EQ(detail.opened.size(), 1);
}

TEST_F(Cards, Pictures)
{
    for (const char* mode : { "储值卡充值", "储值卡消费", "刷卡" }) {
        TFdialog dialog;
        dialog.DialogMode = S(mode);
        dialog.show();
        QCoreApplication::processEvents();
        // The balance is checked only in modes whose dialog has both a card field and a cardmoney
        // label.
        if (QLineEdit* card = dialog.Find<QLineEdit>(S("edit1")); card && dialog.Control(S("cardmoney"))) {
            card->setText(S("K001"));
            dialog.focusNextChild();
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog.Text(S("cardmoney")), S("150")) << mode;
        }
        // Every visible direct child must lie inside the dialog, and every child of GroupBox1
        // inside the group box.
        for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                EXPECT_TRUE(dialog.rect().contains(w->geometry())) << mode << " " << w->objectName().toStdString();
            }
        for (QWidget* w : dialog.GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                EXPECT_TRUE(dialog.GroupBox1->rect().contains(w->geometry())) << mode << " " << w->objectName().toStdString();
            }
        // Each picture must actually be drawn and is saved under the mode's name into the test
        // directory.
        const QImage image = dialog.grab().toImage();
        EXPECT_TRUE(Drawn(image)) << mode;
        SaveShot(image, QStringLiteral("dialog-%1.png").arg(S(mode)), m_dir.path());
        dialog.reject();
    }
    // These two windows are only shown, drawn and saved.
    TFkhclear clean;
    TFerrorcl correct;
    for (QDialog* w : std::initializer_list<QDialog*> { &clean, &correct }) {
        w->show();
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, w->objectName() + QStringLiteral(".png"), m_dir.path());
    }
    // Opening any of these windows raises no message.
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

} // namespace
