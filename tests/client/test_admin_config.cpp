// The configuration window against a real server: defaults, loading, the
// checks, the exact text sent, the ladder without gaps, the counters sent
// only when changed, and what a save or a cancel changes.
#include "documentfixture.h"

#include "admin/Usystemconfig.h"
#include "configcontrolmap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// Each test may rewrite the eight configuration groups; the fixture snapshots their rows in SetUp
// and puts exactly those rows back, with their ids, in TearDown.
class ConfigWindowTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        m_saved = Rows();
    }
    void TearDown() override
    {
        // Deleting first and then inserting the snapshot undoes rows the test added, changed or
        // removed; each saved field is bound in the insert's column order, and the <null> marker
        // from Rows goes back in as NULL.
        Exec(QStringLiteral("delete from systemset where mkey in (%1)").arg(Groups()));
        for (const QString& row : m_saved) {
            const QStringList f = row.split(QLatin1Char('\x1f'));
            QSqlQuery q(m_business);
            q.prepare(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (?, ?, ?, ?, ?)"));
            for (const QString& v : f)
                q.addBindValue(v == QLatin1String("<null>") ? QVariant() : QVariant(v));
            q.exec();
        }
        DocumentFixture::TearDown();
    }
    // The eight mkey groups the window reads and writes, as an SQL list for the IN filters in Rows
    // and TearDown.
    static QString Groups()
    {
        return QStringLiteral("'本单位信息','自动编号配置','启动配置','单据打印配置','打折配置','查询配置','其它配置','短信配置'");
    }
    // One string per row, fields joined by the unit separator \x1f and NULLs marked <null>,
    // ordered by id, so two snapshots compare equal only when no row of the groups changed.
    QStringList Rows()
    {
        QStringList rows;
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select id, mkey, name, coalesce(f_value,'<null>'), coalesce(f_param,'<null>') from systemset where mkey in (%1) order by id").arg(Groups()));
        while (q.next())
            rows << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString() }.join(QLatin1Char('\x1f'));
        return rows;
    }
    QString Value(const QString& mkey, const QString& name)
    {
        QSqlQuery q(m_business);
        q.prepare(QStringLiteral("select f_value from systemset where mkey=? and name=?"));
        q.addBindValue(mkey);
        q.addBindValue(name);
        q.exec();
        // <missing> tells a test that no row has this group and name.
        return q.next() ? q.value(0).toString() : QStringLiteral("<missing>");
    }
    QStringList Texts()
    {
        QStringList texts;
        // The texts of the message boxes captured since the list was last cleared, in the order
        // shown.
        for (const Shown& s : m_captured->shown)
            texts << s.text;
        return texts;
    }
    // The grid takes ownership of the new item, replacing whatever the cell held.
    static void SetCell(TFsystemconfig& w, int row, int column, const QString& text) { w.StringGrid1->setItem(row, column, new QTableWidgetItem(text)); }

    QStringList m_saved;
};

TEST_F(ConfigWindowTest, DefaultsWithoutRowsAndTheExactTextSent)
{
    // With every row of the groups gone, the window shows its own defaults: Edit16 to Edit19 at 0,
    // the spin boxes at 1, 0, 5 and 166, the four times, no member level chosen and the first
    // radio button.
    Exec(QStringLiteral("delete from systemset where mkey in (%1)").arg(Groups()));
    TFsystemconfig w;
    w.show();
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.PageControl1->count(), 8);
    EXPECT_FALSE(w.Find<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
    for (const char* box : { "Edit17", "Edit16", "Edit18", "Edit19" })
        EXPECT_EQ(w.Find<QLineEdit>(QLatin1String(box))->text(), QStringLiteral("0")) << box;
    EXPECT_EQ(w.Find<QLineEdit>(QStringLiteral("Edit1"))->text(), QString());
    EXPECT_EQ(w.Find<QSpinBox>(QStringLiteral("SpinEdit1"))->value(), 1);
    EXPECT_EQ(w.Find<QSpinBox>(QStringLiteral("SpinEdit6"))->value(), 0);
    EXPECT_EQ(w.Find<QSpinBox>(QStringLiteral("SpinEdit7"))->value(), 5);
    EXPECT_EQ(w.Find<QSpinBox>(QStringLiteral("SpinEdit8"))->value(), 166);
    EXPECT_EQ(w.Find<QTimeEdit>(QStringLiteral("DateTimePicker1"))->time(), QTime(10, 0));
    EXPECT_EQ(w.Find<QTimeEdit>(QStringLiteral("DateTimePicker2"))->time(), QTime(10, 30));
    EXPECT_EQ(w.Find<QTimeEdit>(QStringLiteral("DateTimePicker3"))->time(), QTime(11, 0));
    EXPECT_EQ(w.Find<QTimeEdit>(QStringLiteral("DateTimePicker4"))->time(), QTime(9, 0));
    EXPECT_EQ(w.Find<QComboBox>(QStringLiteral("ComboBox1"))->currentIndex(), -1);
    EXPECT_TRUE(w.RadioButton1->isChecked());

    // Edit1's | is sent as the full-width ｜ because | separates the fields, and Memo1's line break
    // goes out as \r\n with a closing \r\n added. SpinEdit2, set to 40, is sent while SpinEdit1
    // and SpinEdit5 do not appear; with the grid empty no je/zk pairs follow.
    w.Find<QLineEdit>(QStringLiteral("Edit1"))->setText(QStringLiteral("明亮眼镜|总店"));
    w.Find<QPlainTextEdit>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("生日快乐\n<xm>"));
    w.Find<QSpinBox>(QStringLiteral("SpinEdit2"))->setValue(40);
    w.Find<QCheckBox>(QStringLiteral("CheckBox62"))->setChecked(true);
    QString text;
    ASSERT_TRUE(w.ComposeText(&text));
    const QString expected = QStringLiteral(
        "edit1=明亮眼镜｜总店|edit2=|edit3=|edit4=|edit5=|edit6=|edit12=|edit13=|edit14=|edit7=|edit8=|edit9=|edit10=|edit11=|edit17=0|edit16=0|edit15=|"
        "edit18=0|edit19=0|edit20=|edit21=|edit22=|ComboBox1=|SpinEdit2=40|SpinEdit6=0|SpinEdit7=5|SpinEdit8=166|SpinEdit9=0|"
        "DateTimePicker1=10:00:00|DateTimePicker2=10:30:00|DateTimePicker3=11:00:00|DateTimePicker4=09:00:00|Memo1=生日快乐\r\n<xm>\r\n|Memo2=|Memo3=|"
        "Memo4=|Memo5=|Memo6=|CheckBox1=false|CheckBox2=false|CheckBox3=false|CheckBox4=false|CheckBox5=false|CheckBox10=false|CheckBox17=false|"
        "CheckBox18=false|CheckBox12=false|CheckBox6=false|CheckBox7=false|CheckBox8=false|CheckBox9=false|CheckBox13=false|CheckBox14=false|"
        "CheckBox15=false|CheckBox16=false|CheckBox11=false|CheckBox19=false|CheckBox20=false|CheckBox21=false|CheckBox22=false|CheckBox23=false|"
        "CheckBox24=false|CheckBox25=false|CheckBox26=false|CheckBox27=false|CheckBox28=false|CheckBox29=false|CheckBox30=false|CheckBox45=false|"
        "CheckBox31=false|CheckBox32=false|CheckBox33=false|CheckBox34=false|CheckBox35=false|CheckBox36=false|CheckBox37=false|CheckBox38=false|"
        "CheckBox39=false|CheckBox40=false|CheckBox41=false|CheckBox42=false|CheckBox43=false|CheckBox44=false|CheckBox46=false|CheckBox47=false|"
        "CheckBox48=false|CheckBox49=false|CheckBox50=false|CheckBox51=false|CheckBox52=false|CheckBox53=false|CheckBox54=false|CheckBox55=false|"
        "CheckBox56=false|CheckBox57=false|CheckBox58=false|CheckBox59=false|CheckBox60=false|CheckBox61=false|CheckBox62=true|RadioButton1=true");
    EXPECT_EQ(text, expected) << "only the changed current number is sent";
}

TEST_F(ConfigWindowTest, LoadsTheStoredRowsAndTheLadder)
{
    // Each update fills one stored setting the window reads: 打折依据 selects RadioButton2, and
    // 销售时按成交金额积分 checks CheckBox41 from f_value while its rate 0.05 comes from f_param into
    // Edit19.
    Exec(QStringLiteral("update systemset set f_value='明亮眼镜' where mkey='本单位信息' and name='单位全名'"));
    Exec(QStringLiteral("update systemset set f_value='true' where mkey='启动配置' and name='是否显示库存上限报警'"));
    Exec(QStringLiteral("update systemset set f_value='三级会员' where mkey='启动配置' and name='会员级别'"));
    Exec(QStringLiteral("update systemset set f_value='true', f_param='0.05' where mkey='打折配置' and name='销售时按成交金额积分'"));
    Exec(QStringLiteral("update systemset set f_value='按会员级别打折' where mkey='打折配置' and name='打折依据'"));
    Exec(QStringLiteral("update systemset set f_value='57' where mkey='自动编号配置' and name='单据自动编号当前号码'"));
    Exec(QStringLiteral("update systemset set f_value='08:15:00' where mkey='短信配置' and name='客户生日定时发送时间'"));
    // Ladder rows are 打折配置 rows whose name is the threshold and whose value is the rate; here grid
    // row 0 reads 100 and 0.95 and row 1 reads 500, together 1000.95500.
    Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (9001, '打折配置', '100', '0.95'), (9002, '打折配置', '500', '0.9')"));
    TFsystemconfig w;
    w.show();
    EXPECT_EQ(w.Find<QLineEdit>(QStringLiteral("Edit1"))->text(), QStringLiteral("明亮眼镜"));
    EXPECT_TRUE(w.Find<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
    EXPECT_EQ(w.Find<QComboBox>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("三级会员"));
    EXPECT_TRUE(w.Find<QCheckBox>(QStringLiteral("CheckBox41"))->isChecked());
    EXPECT_EQ(w.Find<QLineEdit>(QStringLiteral("Edit19"))->text(), QStringLiteral("0.05"));
    EXPECT_TRUE(w.RadioButton2->isChecked());
    EXPECT_EQ(w.Find<QSpinBox>(QStringLiteral("SpinEdit5"))->value(), 57);
    EXPECT_EQ(w.Find<QTimeEdit>(QStringLiteral("DateTimePicker1"))->time(), QTime(8, 15));
    EXPECT_EQ(w.StringGrid1->item(0, 0)->text() + w.StringGrid1->item(0, 1)->text() + w.StringGrid1->item(1, 0)->text(), QStringLiteral("1000.95500"));
}

TEST_F(ConfigWindowTest, ChecksBeforeSending)
{
    struct Case {
        const char* box;
        const char* text;
        const char* message;
    };
    // Each case gets a fresh window and one bad field; "1,5" with a comma, "inf" and "nan" are
    // refused like plain text, with exactly one message, the window left open and no row changed.
    const Case cases[] = {
        { "Edit17", "", "客户每购买一次商品所能获得的积分输入不正确，请重新输入。" },
        { "Edit16", "abc", "积分变为零的条件输入不正确，请重新输入。" },
        { "Edit18", "1,5", "介绍人能获得所介绍客户积分的比率输入不正确，请重新输入。" },
        { "Edit19", "x", "零售或批发时按成交金额的一定比例给客户积分的积分比例输入不正确，请重新输入。" },
        { "Edit18", "inf", "介绍人能获得所介绍客户积分的比率输入不正确，请重新输入。" },
        { "Edit17", "nan", "客户每购买一次商品所能获得的积分输入不正确，请重新输入。" },
    };
    for (const Case& c : cases) {
        const QStringList before = Rows();
        TFsystemconfig w;
        w.show();
        w.Find<QLineEdit>(QLatin1String(c.box))->setText(QString::fromUtf8(c.text));
        // Cleared after the window opens so only the boxes of this save are compared.
        m_captured->shown.clear();
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QString::fromUtf8(c.message) }) << c.box;
        EXPECT_TRUE(w.isVisible()) << c.box;
        EXPECT_EQ(Rows(), before) << c.box;
    }
}

// A ladder row is a threshold and its rate: one without the other, or a
// cell that is no number, is refused naming the cell, with the ladder shown
// and that cell current, and nothing is sent.
TEST_F(ConfigWindowTest, LadderRowsAreWholeOrRefused)
{
    const struct {
        int row;
        const char* threshold;
        const char* rate;
        int column; // the cell named and made current
        const char* message;
    } cases[] = {
        { 0, "", "0.9", 0, "一级会员的“客户消费积分大于等于”没有输入，请输入。" },
        { 0, "  ", "0.9", 0, "一级会员的“客户消费积分大于等于”没有输入，请输入。" },
        { 2, "500", "", 1, "三级会员的“折扣率(0.00)”没有输入，请输入。" },
        { 1, "300", "abc", 1, "二级会员的“折扣率(0.00)”输入不正确，请重新输入。" },
        { 9, "nan", "0.9", 0, "第10行的“客户消费积分大于等于”输入不正确，请重新输入。" },
        { 4, "800", "inf", 1, "五级会员的“折扣率(0.00)”输入不正确，请重新输入。" },
    };
    // Row 5 holds a whole ladder row in every case, so the refusal comes from the case's own row.
    // Blank or whitespace-only cells are reported as not entered, cells that are no number as
    // wrong; rows 0 to 4 are named by member level, and row 9 by its 1-based number, 第10行.
    for (const auto& c : cases) {
        const QStringList before = Rows();
        TFsystemconfig w;
        w.show();
        SetCell(w, 5, 0, QStringLiteral("1000"));
        SetCell(w, 5, 1, QStringLiteral("0.8"));
        SetCell(w, c.row, 0, QString::fromUtf8(c.threshold));
        SetCell(w, c.row, 1, QString::fromUtf8(c.rate));
        m_captured->shown.clear();
        w.SpeedButton1Click();
        EXPECT_EQ(Texts(), QStringList { QString::fromUtf8(c.message) }) << c.message;
        EXPECT_TRUE(w.isVisible()) << c.message;
        // A refusal also switches to the ladder's page and makes the named cell current, so the
        // clerk lands on it.
        EXPECT_EQ(w.PageControl1->tabText(w.PageControl1->currentIndex()), QStringLiteral("积分打折配置")) << c.message;
        EXPECT_EQ(w.StringGrid1->currentRow(), c.row) << c.message;
        EXPECT_EQ(w.StringGrid1->currentColumn(), c.column) << c.message;
        EXPECT_EQ(Rows(), before) << c.message;
    }
}

TEST_F(ConfigWindowTest, SaveWritesLadderWithoutGapsAndMainWindowTexts)
{
    m_main->SmsSignature = QStringLiteral("旧");
    m_main->LongSmsEnabled = QStringLiteral("false");
    // The counter reads 300 when the window opens and another client moves it to 305; the window
    // leaves SpinEdit5 untouched, so the save does not send it and the stored 305 stays.
    Exec(QStringLiteral("update systemset set f_value='300' where mkey='自动编号配置' and name='单据自动编号当前号码'"));
    TFsystemconfig w;
    w.show();
    // Another client issues document numbers while the window is open.
    Exec(QStringLiteral("update systemset set f_value='305' where mkey='自动编号配置' and name='单据自动编号当前号码'"));
    SetCell(w, 0, 0, QStringLiteral("100"));
    SetCell(w, 0, 1, QStringLiteral("0.95"));
    // Row 1 is blank, its rate only a space, and row 2 is never filled, so rows 0 and 3 go out
    // renumbered as pair 1 and pair 2 with no gap.
    SetCell(w, 1, 0, QString());
    SetCell(w, 1, 1, QStringLiteral(" "));
    SetCell(w, 3, 0, QStringLiteral("500"));
    SetCell(w, 3, 1, QStringLiteral("0.9"));
    w.Find<QLineEdit>(QStringLiteral("Edit15"))->setText(QStringLiteral("【明亮】"));
    w.Find<QCheckBox>(QStringLiteral("CheckBox62"))->setChecked(true);
    QString text;
    ASSERT_TRUE(w.ComposeText(&text));
    EXPECT_TRUE(text.endsWith(QStringLiteral("|je1=100|zk1=0.95|je2=500|zk2=0.9")));
    // A successful save closes the window and passes the Edit15 signature and the state of
    // CheckBox62 on to the main window's SmsSignature and LongSmsEnabled, as the checks below
    // expect.
    w.SpeedButton1Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(m_main->SmsSignature, QStringLiteral("【明亮】"));
    EXPECT_EQ(m_main->LongSmsEnabled, QStringLiteral("true"));
    EXPECT_EQ(Value(QStringLiteral("短信配置"), QStringLiteral("短信签名")), QStringLiteral("【明亮】"));
    EXPECT_EQ(Value(QStringLiteral("打折配置"), QStringLiteral("500")), QStringLiteral("0.9"));
    EXPECT_EQ(Value(QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号当前号码")), QStringLiteral("305"))
        << "an unchanged current number keeps what others issued";
}

TEST_F(ConfigWindowTest, CancelAndEscChangeNothing)
{
    m_main->SmsSignature = QStringLiteral("旧");
    const QStringList before = Rows();
    // Both the cancel button and Escape must hide the window; neither pass may write a row or the
    // signature typed into Edit15.
    for (bool esc : { false, true }) {
        TFsystemconfig w;
        w.show();
        w.Find<QLineEdit>(QStringLiteral("Edit1"))->setText(QStringLiteral("改了"));
        w.Find<QLineEdit>(QStringLiteral("Edit15"))->setText(QStringLiteral("新"));
        if (esc)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.SpeedButton2->click();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(m_main->SmsSignature, QStringLiteral("旧"));
}

TEST_F(ConfigWindowTest, EveryPageOnScreen)
{
    TFsystemconfig w;
    w.show();
    for (int page = 0; page < w.PageControl1->count(); ++page) {
        w.PageControl1->setCurrentIndex(page);
        // Events are processed after each page switch so the page is laid out and painted before
        // it is grabbed; every page must fit 1024 by 740 and is saved as systemconfig-1.png
        // onward.
        QApplication::processEvents();
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(Drawn(shot));
        EXPECT_LE(w.width(), 1024);
        EXPECT_LE(w.height(), 740);
        SaveShot(shot, QStringLiteral("systemconfig-%1.png").arg(page + 1));
    }
}

} // namespace
