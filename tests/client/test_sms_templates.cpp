// SMS templates keep the customer's name mark as "<xm>"; every window that
// shows a template's text shows it as "<姓名>", the template editor takes
// either and keeps "<xm>", and a template sent to a customer carries the
// customer's name in its place. Against a real server and a fake gateway.
#include "baselistfixture.h"
#include "baseinfo/Uwbaseinfo.h"
#include "pickers/Uchoose.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The file's Chinese literals are const char* and pass through this function as UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

// One note row in its three forms: as kept with <xm>, as a window shows it with <姓名>, and as sent
// to 张三.
struct Template {
    int id;
    const char* stored;
    const char* shown;
    const char* sent; // to 张三
};

// The mark appears at the start, twice, not at all and at the end. This checks that every
// occurrence is replaced, at both ends of the text.
const QList<Template> kTemplates {
    { 1, "<xm>您好，您的眼镜已到店", "<姓名>您好，您的眼镜已到店", "张三您好，您的眼镜已到店" },
    { 2, "<xm>，<xm>生日快乐", "<姓名>，<姓名>生日快乐", "张三，张三生日快乐" },
    { 3, "本周镜架八折", "本周镜架八折", "本周镜架八折" },
    { 4, "尾标<xm>", "尾标<姓名>", "尾标张三" },
};

class SmsTemplates : public BaseListFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BaseListFixture::SetUp());
        m_gateway.Use();
        Account(U("8866"), U("shop"), U("pw"));
        // All notes are cleared first, so the list and picker show exactly these four rows.
        Exec(U("delete from note"));
        for (const Template& t : kTemplates)
            Exec(U("insert into note (id, number, content, class) values (%1, 'D%1', %2, '/问候')").arg(t.id).arg(SqlQuote(U(t.stored))));
    }
    // The result is in kTemplates order, so the lists it is compared with must show rows in id
    // order.
    static QStringList ShownTexts()
    {
        QStringList out;
        for (const Template& t : kTemplates)
            out << U(t.shown);
        return out;
    }
    // Finds the memo by object name. It returns null when there is none, which callers check
    // before use.
    static QPlainTextEdit* Memo(QWidget& w, const char* name) { return w.findChild<QPlainTextEdit*>(QString::fromLatin1(name)); }
    // Opens the editor in 修改 mode on one record. The global Fwbaseinfo is pointed at this local
    // window, so each test resets it to nullptr before the window is gone. processEvents lets the
    // show's handlers run.
    static void Edit(TFwbaseinfo& w, qint64 id)
    {
        w.EntryKind = U("短信录入");
        w.EntryAction = U("修改");
        w.RecordId = id;
        Fwbaseinfo = &w;
        w.show();
        QCoreApplication::processEvents();
    }

    FakeGateway m_gateway;
};

} // namespace

TEST_F(SmsTemplates, EveryWindowShowsTheMarkByItsName)
{
    TFbaseinfo list;
    Open(list, U("短信录入"));
    EXPECT_EQ(Column(list, U("短信内容")), ShownTexts());

    TFchoose picker;
    picker.ChooseMode = U("短信选择");
    picker.ExtraCondition = U("id>0");
    picker.show();
    QCoreApplication::processEvents();
    // Stays -1 if no header matches, which the ASSERT below turns into a failure.
    int content = -1;
    for (int c = 0; c < picker.ColumnCount(); ++c)
        if (picker.Header(c) == U("短信内容"))
            content = c;
    ASSERT_GE(content, 0);
    QStringList picked;
    // Rows are read from 1 through RowCount inclusive.
    for (int r = 1; r <= picker.RowCount(); ++r)
        picked << picker.Cell(r, content);
    EXPECT_EQ(picked, ShownTexts());

    for (const Template& t : kTemplates) {
        SCOPED_TRACE(t.stored);
        TFwbaseinfo editor;
        Edit(editor, t.id);
        ASSERT_TRUE(Memo(editor, "dxnr"));
        EXPECT_EQ(Memo(editor, "dxnr")->toPlainText(), U(t.shown));
        // Shown as it was read: saving unchanged keeps the stored text.
        editor.SpeedButton1->click();
        EXPECT_TRUE(editor.RecordSaved);
        // Saving an unchanged text must turn <姓名> back into <xm>, giving exactly the stored form.
        EXPECT_EQ(One(U("select content from note where id=%1").arg(t.id)), U(t.stored));
    }
    Fwbaseinfo = nullptr;
}

TEST_F(SmsTemplates, AnEditedTemplateKeepsTheMarkAsTextsDo)
{
    struct Case {
        const char* typed;
        bool markButton; // the mark button adds the mark after the typed text
        const char* shown;
        const char* stored;
        const char* reread;
    };
    // Whatever form is typed, the memo shows it as typed. Every mark is kept as <xm> and read back
    // as <姓名>. The mark button adds <姓名> after the text.
    const QList<Case> cases {
        { "<姓名>您好", false, "<姓名>您好", "<xm>您好", "<姓名>您好" },
        { "<xm>您好", false, "<xm>您好", "<xm>您好", "<姓名>您好" },
        { "<姓名>和<xm>", false, "<姓名>和<xm>", "<xm>和<xm>", "<姓名>和<姓名>" },
        { "您好，", true, "您好，<姓名>", "您好，<xm>", "您好，<姓名>" },
        { "无标记", false, "无标记", "无标记", "无标记" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            TFwbaseinfo editor;
            Edit(editor, 1);
            QPlainTextEdit* memo = Memo(editor, "dxnr");
            ASSERT_TRUE(memo);
            memo->setPlainText(U(c.typed));
            if (c.markButton)
                editor.SpeedButton5Click();
            EXPECT_EQ(memo->toPlainText(), U(c.shown));
            editor.SpeedButton1->click();
            EXPECT_TRUE(editor.RecordSaved);
        }
        EXPECT_EQ(One(U("select content from note where id=1")), U(c.stored));
        // Read again, the mark is shown by its name.
        TFwbaseinfo again;
        Edit(again, 1);
        EXPECT_EQ(Memo(again, "dxnr")->toPlainText(), U(c.reread));
    }
    Fwbaseinfo = nullptr;
}

TEST_F(SmsTemplates, APickedTemplateIsSentWithTheCustomersName)
{
    Exec(U("delete from customer"));
    // The customer the send goes to: 张三, with the phone the send is checked against.
    Exec(U("insert into customer (id, number, name, class, bp) values (12, 'K12', '张三', '/批发客户', '13800000001')"));
    for (const Template& t : kTemplates) {
        SCOPED_TRACE(t.stored);
        // The picker answers the template as it is kept.
        ScopedOpener chooser(U("TFchoose"), [&t](WindowFields& fields) {
            fields.set(U("Picked"), U("true"));
            fields.set(U("ResultSet.content"), U(t.stored));
        });
        QString memoShown;
        // SetDialogRunner returns the runner it replaces, which is put back after the send. The
        // runner picks a template, notes what the memo shows and confirms.
        const DialogRunner kept = SetDialogRunner([&memoShown](TFdialog& d) {
            d.show();
            QCoreApplication::processEvents();
            for (QToolButton* b : d.findChildren<QToolButton*>())
                if (b->text() == U("选择短信(&X)"))
                    b->click();
            memoShown = d.Find<QPlainTextEdit>(U("memo2"))->toPlainText();
            d.OkButton->click();
        });
        TFwbaseinfo w;
        w.EntryKind = U("批发客户录入");
        w.EntryAction = U("修改");
        w.RecordId = 12;
        Fwbaseinfo = &w;
        w.show();
        QCoreApplication::processEvents();
        // Counting sends first leaves only this pass's send to compare.
        const int before = int(m_gateway.Sends().size());
        w.SpeedButton9Click();
        SetDialogRunner(kept);
        EXPECT_EQ(memoShown, U(t.shown));
        // Exactly one send: the phone, a bar, the text with 张三 in each mark's place, then
        // kSignature.
        EXPECT_EQ(m_gateway.Sends().mid(before), QStringList { U("13800000001|") + U(t.sent) + kSignature });
        Fwbaseinfo = nullptr;
    }
}
