// The user list, the rights editor and the month-end window against a real
// server: the list from the seed rows, add, delete, password and rename,
// scopes, copying rights, the rights editor's pages, checks and rows, and
// closing the month through yjc.
#include "dialogscript.h"
#include "documentfixture.h"
#include "modalsteps.h"

#include "admin/Uqxdefine.h"
#include "admin/Uuserinfo.h"
#include "admin/Uyjc.h"
#include "pickers/pickerlinks.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Answers the questions in turn (Yes when the list runs out) and records them.
class Questions {
public:
    explicit Questions(QList<bool> answers = {}) : m_answers(std::move(answers))
    {
        SetQuestionPresenter([this](const QString& text, const QString&) {
            asked.append(text);
            return m_answers.isEmpty() ? true : m_answers.takeFirst();
        });
    }
    ~Questions() { SetQuestionPresenter({}); }
    QStringList asked;

private:
    QList<bool> m_answers;
};

// The employee picker answers with one employee (or nothing).
class PickedEmployee {
public:
    PickedEmployee(const QString& number, const QString& name)
    {
        RegisterWindowOpener(QStringLiteral("TFchoose"), [number, name](WindowFields& f) {
            EXPECT_EQ(f.value(QStringLiteral("ChooseMode")), QStringLiteral("员工选择"));
            f.set(QStringLiteral("Picked"), name.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
            f.set(QStringLiteral("ResultSet.number"), number);
            f.set(QStringLiteral("ResultSet.name"), name);
        });
    }
    ~PickedEmployee() { RegisterPickerOpeners(); }
};

class AdminWindowTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        Exec(QStringLiteral("delete from userinfo where id<>1"));
        Exec(QStringLiteral("delete from userright"));
        Exec(QStringLiteral("insert into userinfo (id, number, name, f_password, store) values (2, '002', '店长', '', '总店'), (3, '003', '收银员', 'x', '')"));
        Exec(QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('userinfo', 'userright')"));
    }
    QStringList Texts()
    {
        QStringList texts;
        for (const Shown& s : m_captured->shown)
            texts << s.text;
        m_captured->shown.clear();
        return texts;
    }
    QString Users()
    {
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select group_concat(id||':'||name||':'||coalesce(f_password,''), ',') from (select * from userinfo order by id)"));
        return q.next() ? q.value(0).toString() : QString();
    }
    // Scans column 3, the full-name column, and makes column 1 of each matching row current, so
    // the last match wins. Rows whose name cell has no item are skipped.
    static void SelectUser(TFuserinfo& w, const QString& name)
    {
        for (int r = 0; r < w.StringGrid1->rowCount(); ++r)
            if (w.StringGrid1->item(r, 3) && w.StringGrid1->item(r, 3)->text() == name)
                w.StringGrid1->setCurrentCell(r, 1);
    }
    // Lists the user's rights as name=ifhave/param, with a null parameter shown as empty, for
    // example 销售打折权限=true/0.85. When the user has no rights, the aggregate is null and the result
    // is an empty string.
    QString Grants(qint64 user)
    {
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select group_concat(r.name||'='||g.ifhave||'/'||coalesce(g.f_param,''), ',') from (select * from userright where userid=%1 order by id) g "
                              "join rightinfo r on r.id=g.rightid")
                   .arg(user));
        return q.next() ? q.value(0).toString() : QString();
    }
};

// UserListNumber keeps at most two decimals: 12.345 gives 12.34 and -3.3391 gives -3.33, while
// 12.5 is left unchanged.
TEST_F(AdminWindowTest, ListFromTheMetadataRows)
{
    EXPECT_EQ(UserListNumber(QStringLiteral("12.345")), QStringLiteral("12.34"));
    EXPECT_EQ(UserListNumber(QStringLiteral("12.5")), QStringLiteral("12.5"));
    EXPECT_EQ(UserListNumber(QStringLiteral("-3.3391")), QStringLiteral("-3.33"));
    TFuserinfo w;
    w.show();
    QStringList headers;
    // Starts at column 1 because column 0 is hidden, as the next check asserts.
    for (int c = 1; c < w.StringGrid1->columnCount(); ++c)
        headers << w.StringGrid1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QString(QStringLiteral("行号,用户编号,用户全名,分店权限范围,客商权限范围,销售权限范围,帐户权限范围")).split(QLatin1Char(',')));
    EXPECT_TRUE(w.StringGrid1->isColumnHidden(0));
    // Sixteen rows are expected although only three users exist, so the row count does not follow
    // the number of users.
    EXPECT_EQ(w.StringGrid1->rowCount(), 16);
    // Row 1 holds user id 2, which is the second user in id order after the row-0 user.
    EXPECT_EQ(w.StringGrid1->item(1, 3)->text(), QStringLiteral("店长"));
    EXPECT_EQ(w.StringGrid1->item(1, 4)->text(), QStringLiteral("总店"));
    EXPECT_LE(w.width(), 1024);
    SaveShot(w.grab().toImage(), QStringLiteral("userinfo.png"));

    // Widths go back to the metadata on close.
    w.StringGrid1->setColumnWidth(3, 133);
    // Closing through reject stores the grid's column widths in writeset under the window's name.
    // The next query reads back the 133 set above.
    w.reject();
    QSqlQuery q(data->Dbsetdata);
    q.exec(QStringLiteral("select width from writeset where wname='用户信息录入' and cfname='用户全名'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 133);
    // Sets the row to 100 after the check, so the width changed here does not carry into later
    // tests.
    q.exec(QStringLiteral("update writeset set width=100 where wname='用户信息录入' and cfname='用户全名'"));
}

TEST_F(AdminWindowTest, AddDeleteAndTheSuperUser)
{
    TFuserinfo w;
    w.show();
    {
        PickedEmployee pick(QStringLiteral("009"), QStringLiteral("验光师"));
        // The picker is scoped to this block, so its destructor restores the normal picker openers
        // before the next step.
        w.AddUser();
    }
    // The new user's name is followed by ':' and then an empty password, because an added user
    // starts with no password.
    EXPECT_TRUE(Users().contains(QStringLiteral("验光师:")));
    {
        PickedEmployee pick(QStringLiteral("010"), QStringLiteral("店长"));
        w.AddUser();
    }
    EXPECT_EQ(Texts(), QStringList { QStringLiteral("此用户已经存在。") });

    // Created before the delete, so the empty list below proves that the row-0 user is refused
    // before any question is asked.
    Questions questions;
    w.StringGrid1->setCurrentCell(0, 1);
    w.DeleteUser();
    EXPECT_EQ(Texts(), QStringList { QStringLiteral("超级用户不能被删除。") });
    EXPECT_TRUE(questions.asked.isEmpty()) << "refused before the question";

    // Gives user 3 one right, so the count below shows that deleting a user also removes that
    // user's userright rows.
    Exec(QStringLiteral("insert into userright (id, userid, rightid, ifhave) values (1, 3, 1, 'true')"));
    SelectUser(w, QStringLiteral("收银员"));
    w.DeleteUser();
    EXPECT_EQ(questions.asked, QStringList { QStringLiteral("用户删除后，将不可恢复，是否真的删除？") });
    EXPECT_FALSE(Users().contains(QStringLiteral("收银员")));
    EXPECT_EQ(One(QStringLiteral("select count(*) from userright where userid=3")).toInt(), 0);
}

TEST_F(AdminWindowTest, PasswordRenameAndScopes)
{
    TFuserinfo w;
    w.show();
    SelectUser(w, QStringLiteral("收银员"));
    {
        // DialogScript runs the Then step on the dialog that EditPassword opens and records the
        // dialog's mode in modes. The password contains both quote characters, to exercise quoting
        // on its way to storage.
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("收银员甲"));
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QStringLiteral("a'b\"c"));
            d.Find<QLineEdit>(QStringLiteral("edit3"))->setText(QStringLiteral("a'b\"c")); // asked twice
            d.AcceptDialog();
        });
        w.EditPassword();
        EXPECT_EQ(script.modes, QStringList { QStringLiteral("用户密码") });
    }
    // Renamed, and the password kept as its digest only.
    EXPECT_TRUE(Users().contains(QStringLiteral("3:收银员甲:pbkdf2-sha512$"))) << qPrintable(Users() + Texts().join(QLatin1Char('/')));
    EXPECT_FALSE(Users().contains(QStringLiteral("a'b\"c")));
    // Logging in against the server with the plain password shows that the stored digest matches
    // it.
    EXPECT_TRUE(LogsIn(s_server->port, QStringLiteral("收银员甲"), QStringLiteral("a'b\"c")));

    // A snapshot taken before the attempt; the refused rename to an existing name must leave the
    // table identical to it.
    const QString before = Users();
    SelectUser(w, QStringLiteral("收银员甲"));
    {
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("店长"));
            d.AcceptDialog();
        });
        w.EditPassword();
    }
    EXPECT_EQ(Texts(), QStringList { QStringLiteral("此用户已经存在。") });
    EXPECT_EQ(Users(), before);

    // The password field starts empty (no one reads a password back);
    // left empty, a rename keeps the password.
    SelectUser(w, QStringLiteral("收银员甲"));
    {
        DialogScript script;
        script.Then([](TFdialog& d) {
            EXPECT_EQ(d.Find<QLineEdit>(QStringLiteral("edit2"))->text(), QString());
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("收银员乙"));
            d.AcceptDialog();
        });
        w.EditPassword();
    }
    // The old password still logs in under the new name, which shows that an empty password field
    // leaves the digest unchanged.
    EXPECT_TRUE(LogsIn(s_server->port, QStringLiteral("收银员乙"), QStringLiteral("a'b\"c")));

    // Row 0 is the super user. Both the scope editor and the rights editor refuse with the same
    // message and never open.
    w.StringGrid1->setCurrentCell(0, 1);
    w.EditScopes();
    w.EditRights();
    EXPECT_EQ(Texts(), QStringList({ QStringLiteral("超级用户具有所有的权限。"), QStringLiteral("超级用户具有所有的权限。") }));

    SelectUser(w, QStringLiteral("收银员乙"));
    {
        DialogScript script;
        script.Then([](TFdialog& d) {
            // Results hold the four scopes in the order store, sell, customer, subject, as the
            // query below reads them back. Accepted is set before accept so the window reads the
            // dialog as confirmed.
            d.Results = { QStringLiteral("总店|分店"), QStringLiteral("零售"), QStringLiteral("/零售客户"), QStringLiteral("现金") };
            d.Accepted = true;
            d.accept();
        });
        w.EditScopes();
    }
    EXPECT_EQ(One(QStringLiteral("select store||';'||sell||';'||customer||';'||subject from userinfo where id=3")).toString(),
              QStringLiteral("总店|分店;零售;/零售客户;现金"));
}

TEST_F(AdminWindowTest, CopyRightsFromAUserAndFromSomeoneWhoIsNone)
{
    // User 2 has two rights with empty parameters, and user 3 has none after SetUp.
    Exec(QStringLiteral("insert into userright (id, userid, rightid, ifhave, f_param) values (1, 2, 1, 'true', ''), (2, 2, 2, 'true', '')"));
    TFuserinfo w;
    w.show();
    Questions questions;
    SelectUser(w, QStringLiteral("收银员"));
    {
        // 002 is the number of user 2, so its rights are copied to user 3. The copy also carries
        // user 2's store scope 总店, as checked below.
        PickedEmployee pick(QStringLiteral("002"), QStringLiteral("店长"));
        w.CopyRights();
    }
    EXPECT_EQ(Texts(), QStringList { QStringLiteral("权限复制完成。") });
    EXPECT_EQ(One(QStringLiteral("select count(*) from userright where userid=3")).toInt(), 2);
    EXPECT_EQ(One(QStringLiteral("select store from userinfo where id=3")).toString(), QStringLiteral("总店"));

    SelectUser(w, QStringLiteral("收银员"));
    {
        // An employee with no user row: the copy fails and user 3 keeps the two rows it already
        // had.
        PickedEmployee pick(QStringLiteral("020"), QStringLiteral("不是用户"));
        w.CopyRights();
    }
    EXPECT_EQ(Texts(), QStringList { QStringLiteral("权限复制失败。") });
    EXPECT_EQ(One(QStringLiteral("select count(*) from userright where userid=3")).toInt(), 2);
}

TEST_F(AdminWindowTest, RightsEditorPagesChecksAndRows)
{
    TFqxdefine w;
    // The user id is set before show in every use of the editor in these tests.
    w.RightsUserId = 3;
    w.show();
    QStringList pages;
    for (int i = 0; i < w.PageControl1->count(); ++i)
        pages << w.PageControl1->tabText(i);
    EXPECT_EQ(pages, QString(QStringLiteral("基本信息权限,期初信息权限,业务录入权限,业务审核权限,业务查询权限,其它权限")).split(QLatin1Char(',')));
    // The number of check boxes among RightControls equals the number of rightinfo rows, that is,
    // one box per right.
    EXPECT_EQ(One(QStringLiteral("select count(*) from rightinfo")).toInt(), [&] {
        int n = 0;
        for (QWidget* c : w.RightControls)
            n += qobject_cast<QCheckBox*>(c) ? 1 : 0;
        return n;
    }());
    QCheckBox* discount = w.RightBox(QStringLiteral("销售打折权限"));
    QCheckBox* rounding = w.RightBox(QStringLiteral("收款去零头权限"));
    ASSERT_TRUE(discount && rounding && w.DiscountBox && w.RoundingBox);
    // Each value box sits two places after its right's check box in RightControls.
    EXPECT_EQ(w.RightControls.indexOf(w.DiscountBox), w.RightControls.indexOf(discount) + 2);
    EXPECT_EQ(w.RightControls.indexOf(w.RoundingBox), w.RightControls.indexOf(rounding) + 2);
    w.PageControl1->setCurrentIndex(5);
    QApplication::processEvents();
    SaveShot(w.grab().toImage(), QStringLiteral("qxdefine.png"));

    // rate goes into DiscountBox and limit into RoundingBox. Accepted cases are a rate from 0 to 1
    // inclusive, together with any finite limit, including a negative one. Empty, non-numeric, NaN
    // and infinite entries are refused, as is a rate outside 0..1.
    struct Case {
        const char* rate;
        const char* limit;
        const char* message; // "" when accepted
    };
    const Case cases[] = {
        { "0", "1", "" }, { "1", "-5", "" }, { "0.85", "0.5", "" },
        { "1.01", "1", "折扣率输入不正确。" }, { "-0.1", "1", "折扣率输入不正确。" }, { "", "1", "折扣率输入不正确。" },
        { "abc", "1", "折扣率输入不正确。" }, { "0.9", "", "收款去零头上限输入不正确。" }, { "0.9", "x", "收款去零头上限输入不正确。" },
        { "nan", "1", "折扣率输入不正确。" }, { "inf", "1", "折扣率输入不正确。" }, { "0.9", "inf", "收款去零头上限输入不正确。" },
        { "0.9", "-inf", "收款去零头上限输入不正确。" }, { "0.9", "NaN", "收款去零头上限输入不正确。" },
    };
    // These boxes belong to w, which is never saved. Each case below uses a fresh editor e.
    discount->setChecked(true);
    rounding->setChecked(true);
    for (const Case& c : cases) {
        // A fresh editor for each case, because an accepted save hides the window.
        TFqxdefine e;
        e.RightsUserId = 3;
        e.show();
        e.RightBox(QStringLiteral("销售打折权限"))->setChecked(true);
        e.RightBox(QStringLiteral("收款去零头权限"))->setChecked(true);
        // Ticking 月结存权限 as well checks that other rights are saved along with the two that carry
        // values.
        e.RightBox(QStringLiteral("月结存权限"))->setChecked(true);
        e.DiscountBox->setText(QString::fromUtf8(c.rate));
        e.RoundingBox->setText(QString::fromUtf8(c.limit));
        e.SpeedButton12Click();
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(Texts(), message.isEmpty() ? QStringList() : QStringList { message }) << c.rate << " " << c.limit;
        // The window stays visible only when the input was refused.
        EXPECT_EQ(e.isVisible(), !message.isEmpty()) << c.rate;
        if (message.isEmpty()) {
            const QString grants = Grants(3);
            // The rate text becomes the right's parameter. With the case 0.85 the row reads
            // 销售打折权限=true/0.85.
            EXPECT_TRUE(grants.contains(QStringLiteral("销售打折权限=true/") + message.fromUtf8(c.rate))) << qPrintable(grants);
            EXPECT_TRUE(grants.contains(QStringLiteral("月结存权限=true/"))) << qPrintable(grants);
        }
    }
    // Unticked: sent as false with an empty rate; the stored value stays.
    TFqxdefine e;
    e.RightsUserId = 3;
    e.show();
    EXPECT_TRUE(e.RightBox(QStringLiteral("销售打折权限"))->isChecked());
    EXPECT_EQ(e.DiscountBox->text(), QStringLiteral("0.85"));
    e.RightBox(QStringLiteral("销售打折权限"))->setChecked(false);
    e.DiscountBox->setText(QStringLiteral("garbage"));
    // With the right unticked the garbage rate is not validated. ifhave becomes false and the
    // stored 0.85 is left in place.
    e.SpeedButton12Click();
    EXPECT_TRUE(Texts().isEmpty());
    EXPECT_TRUE(Grants(3).contains(QStringLiteral("销售打折权限=false/0.85")));
}

// Opened from the user list as the administrator does, twice: every page,
// the first one too, shows a box for each right of its group.
TEST_F(AdminWindowTest, RightsEditorShowsTheBoxesOfEveryPageAtEveryOpening)
{
    // Counts rights per class. Each class name matches a tab text, so the map gives the expected
    // box count for each page.
    QMap<QString, int> rights;
    QSqlQuery q(m_business);
    ASSERT_TRUE(q.exec(QStringLiteral("select class, count(*) from rightinfo group by class")));
    while (q.next())
        rights.insert(q.value(0).toString(), q.value(1).toInt());
    EXPECT_GT(rights.value(QStringLiteral("基本信息权限")), 0);
    TFuserinfo w;
    w.show();
    SelectUser(w, QStringLiteral("收银员"));
    // Opens the editor twice through the same button, so the second opening must also fill every
    // page.
    for (int opening = 1; opening <= 2; ++opening) {
        ModalSteps steps;
        // ModalSteps runs this step once the modal editor appears. Escape closes the editor, and
        // done() confirms that the step ran.
        steps.On<TFqxdefine>([&](TFqxdefine* e) {
            QTabBar* tabs = e->PageControl1->tabBar();
            for (int page = 0; page < tabs->count(); ++page) {
                // Clicks the tab with the mouse, as a user would, instead of setting the index
                // directly.
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
                QApplication::processEvents();
                EXPECT_EQ(e->PageControl1->currentIndex(), page);
                int shown = 0;
                // ScrollBoxes is indexed by page. Only visible boxes are counted.
                for (auto* box : e->ScrollBoxes.at(page)->findChildren<QCheckBox*>())
                    shown += box->isVisible() ? 1 : 0;
                EXPECT_EQ(shown, rights.value(tabs->tabText(page))) << "opening " << opening << ", " << tabs->tabText(page).toStdString();
            }
            QTest::keyClick(e, Qt::Key_Escape);
        });
        QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
        EXPECT_TRUE(steps.done());
    }
}

TEST_F(AdminWindowTest, MonthEndThroughTheWindow)
{
    // With no month row the window shows no start date and still proposes a name, but closing is
    // refused because the system is still in the opening stage.
    Exec(QStringLiteral("delete from monthtable"));
    {
        TFyjc w;
        w.show();
        EXPECT_EQ(w.Label5->text(), QString());
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("2024-03"));
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("系统现在为期初建帐阶段，不能进行月结存。") });
        w.Edit1->clear();
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("请输入本月名称。") });
    }
    // The month start is set later than the business date, so the period check refuses. Moving the
    // start a day earlier below lets it pass.
    Exec(QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2024-03-02')"));
    Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='monthtable'"));
    {
        TFyjc w;
        w.show();
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("当前日期小于本月起始日期，不能进行月结存。") });
    }
    Exec(QStringLiteral("update monthtable set qsdate='2024-03-01'"));
    {
        TFyjc w;
        w.show();
        EXPECT_EQ(w.Label5->text() + QLatin1Char('/') + w.Label7->text(), QStringLiteral("2024-03-01/2024-03-01"));
        SaveShot(w.grab().toImage(), QStringLiteral("yjc.png"));
        // Answers No to the confirmation, so no month is written.
        Questions no({ false });
        w.SpeedButton1Click();
        EXPECT_EQ(no.asked.size(), 1);
        EXPECT_EQ(One(QStringLiteral("select count(*) from monthtable")).toInt(), 1);
        w.Edit1->setText(QStringLiteral("本月"));
        // Created after no, this object's presenter replaces no's, and every answer from here on
        // is Yes.
        Questions yes;
        w.SpeedButton1Click();
        // The name of an existing month is refused.
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("不能使用和以前相同的月份名称进行结存。") });
        w.Edit1->setText(QStringLiteral("2024-03"));
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("月结存已完成,从现在开始进入下一个月。") });
        EXPECT_FALSE(w.isVisible());
    }
    // The closed month is stored under the name that was entered.
    EXPECT_EQ(One(QStringLiteral("select count(*) from monthtable where yf='2024-03'")).toInt(), 1);
    // Reopened with the same business date: the same name is proposed; the
    // new month starts the day after, so the period check refuses first.
    {
        TFyjc w;
        w.show();
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("2024-03"));
        EXPECT_EQ(w.Label5->text(), QStringLiteral("2024-03-02"));
        Questions yes;
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("当前日期小于本月起始日期，不能进行月结存。") });
    }
    // A later business date lets the period check pass, so the duplicate-name check is reached and
    // the window stays open.
    m_main->BusinessDate = QStringLiteral("2024-03-31");
    {
        TFyjc w;
        w.show();
        w.Edit1->setText(QStringLiteral("2024-03"));
        Questions yes;
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QStringLiteral("不能使用和以前相同的月份名称进行结存。") });
        EXPECT_TRUE(w.isVisible());
    }
}

TEST_F(AdminWindowTest, MenuEntriesOpenTheWindows)
{
    // Registers every window opener before checking that the menu targets have one.
    RegisterAllWindowOpeners();
    for (const char* target : { "TFsystemconfig", "TFuserinfo", "TFyjc" })
        EXPECT_TRUE(HasWindowOpener(QLatin1String(target))) << target;
}

} // namespace
