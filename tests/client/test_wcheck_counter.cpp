// The counter against a real server: the change proposed, shown on the
// pole display (a pseudo-terminal here) and the drawer (a file) opened;
// what the clerk types replacing a proposal however he entered its field;
// the documents made from the document in hand, the transfers against the
// server's own copy and against a scripted refusal; the two pictures.
#include "documentfixture.h"
#include "ptydevice.h"
#include "shell/devices.h"
#include "shell/openers.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a shop with one frame, three customers, one employee, the counter's customer
// display on a pseudo-terminal and an empty file as the cash drawer, so the bytes a window sends
// can be read back and compared.
class DocumentCounter : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // Both prices are set to 86.5, so one scanned G001 totals 86.5, and 100 tendered proposes
        // a change of 13.5, as the cases below expect.
        Exec(QStringLiteral("update goods set lsprice=86.5, price2=86.5 where id=1"));
        // Customer 1 is a retail member with card K001 and spelling ZS, customer 3 a wholesale
        // buyer with spelling HDYJPF and a contact, and customer 4 a supplier; the tests use these
        // ids as header values.
        Exec(QStringLiteral("insert into customer (id, number, name, class, hykh, bp, lxphone, jf, hyjb, xfmoney, gmcs, spelling, "
                            "ABC75, ABC77, ABC79, ABC74, ABC76, ABC78, ztj, txaddress, lxperzon, ysmoney, ysuplimit) values "
                            "(1, 'C0001', '张三', '/零售客户', 'K001', '13900000001', '', 120, '三级会员', 880, 4, 'ZS', "
                            "'-2.50', '-0.75', '180', '-2.00', '', '', '62', '北京路1号', '', 0, 0), "
                            "(3, 'W001', '华东眼镜批发', '/批发客户', '', '13700000003', '021-5550001', 0, '', 0, 0, 'HDYJPF', "
                            "'', '', '', '', '', '', '', '上海市南京路8号', '王经理', 0, 0), "
                            "(4, 'S001', '明光镜片厂', '/供货商', '', '', '', 0, '', 0, 0, 'MGJPC', '', '', '', '', '', '', '', '', '', 0, 0)"));
        // The employee table is emptied so that 小王 with id 1 is the only agent the headers can
        // name.
        Exec(QStringLiteral("delete from employee"));
        Exec(QStringLiteral("insert into employee (id, number, name) values (1, '0012', '小王')"));
        // These two 标识 rows are set to the largest ids just inserted: 4 for customer and 1 for
        // employee.
        Exec(QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='customer'"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='employee'"));
        // The drawer file is created empty, so Drawer() returns exactly the bytes a window writes
        // to it and an empty array when nothing was sent.
        m_drawer = m_dir.filePath(QStringLiteral("drawer"));
        QFile drawer(m_drawer);
        ASSERT_TRUE(drawer.open(QIODevice::WriteOnly));
        drawer.close();
        ASSERT_TRUE(m_pty.ok());
        // The display is pointed at the pseudo-terminal's device and opened, so every test starts
        // with working devices unless it calls SetDevices again.
        SetDevices(m_pty.device(), m_drawer);
    }
    // The display that SetUp or a later SetDevices opened is closed before the base fixture tears
    // down.
    void TearDown() override
    {
        Devices::CloseCustomerDisplay();
        DocumentFixture::TearDown();
    }
    // The QSettings object lives in its own block, so it is destroyed and its values written
    // before OpenCustomerDisplay reads the two port settings.
    void SetDevices(const QString& display, const QString& drawer)
    {
        {
            QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa"));
            s.setValue(Devices::kDisplayPortSetting, display);
            s.setValue(Devices::kDrawerPortSetting, drawer);
        }
        Devices::OpenCustomerDisplay();
    }
    // A drawer file that cannot be opened reads as "<missing>", so it never compares equal to an
    // expected empty array.
    QByteArray Drawer() const
    {
        QFile f(m_drawer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Shows the payment fields of the kind (a shop switches them on in the
    // layout window).
    void ShowPaymentFields(const QString& entry)
    {
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(QStringLiteral("select max(ord) from writeset where wname=? and setname='主表字段'"));
        q.addBindValue(entry);
        // max(ord) yields one row even for a kind with no header fields; its null value becomes 0,
        // and inserted fields then start at ord 1.
        ASSERT_TRUE(q.exec() && q.next());
        int ord = q.value(0).toInt();
        for (const char* f : { "skmoney", "zbmoney", "yfye" }) {
            QSqlQuery u(m_module->Dbsetdata);
            u.prepare(QStringLiteral("update writeset set ifw='true' where wname=? and setname='主表字段' and efname=?"));
            u.addBindValue(entry);
            u.addBindValue(QLatin1String(f));
            ASSERT_TRUE(u.exec());
            // Any updated row means the field already exists in the layout, so the insert below is
            // skipped for it.
            if (u.numRowsAffected() > 0)
                continue;
            QSqlQuery i(m_module->Dbsetdata);
            i.prepare(QStringLiteral("insert into writeset (wname, setname, ord, cfname, efname, wkind, wobject, site, width, ifw, readonly) "
                                     "values (?, '主表字段', ?, ?, ?, '手填', 'dbedit', '下', 80, 'true', 'false')"));
            i.addBindValue(entry);
            i.addBindValue(++ord);
            i.addBindValue(QString::fromUtf8(f));
            i.addBindValue(QLatin1String(f));
            ASSERT_TRUE(i.exec());
        }
    }
    // This writes 'true' or 'false' into the named 其它配置 row; a name with no row changes nothing
    // and reports nothing.
    void Option(const QString& name, bool on)
    {
        Exec(QStringLiteral("update systemset set f_value='%1' where mkey='其它配置' and name='%2'")
                 .arg(on ? QStringLiteral("true") : QStringLiteral("false"), name));
    }
    // The result is null when the field's control is missing or is not a line edit, which is why
    // callers assert on it before use.
    static QLineEdit* Edit(TFwcheck& w, const QString& efname) { return qobject_cast<QLineEdit*>(FieldControl(w, efname)); }
    // The clerk tabs into a field.
    static void Enter(QLineEdit* e)
    {
        // The tab reason and the event pass that follows let the field's focus handlers run as
        // they do for a clerk. Those handlers propose values, select them and drive the display.
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    PtyDevice m_pty;
    QString m_drawer;
};

// These are the exact byte sequences the tests expect from the display and the drawer. The 0 case
// below keeps kChange13_5's prefix and replaces only its figure.
const QByteArray kChange13_5 = QByteArray("\x1b\x73\x34\x1b\x51\x41" "13.5\r");
const QByteArray kPaid = QByteArray("\x02\x4d");
// The length is given because the sequence holds a zero byte; the const char* constructor would
// stop there.
const QByteArray kPulse = QByteArray("\x1b\x70\x00\x3c\xff", 5);

} // namespace

// 86.5 to pay and 100 tendered: the change 13.5 is proposed, shown and
// the drawer opened in a supermarket sale; a wholesale sale proposes it
// and sends neither.
TEST_F(DocumentCounter, TheChangeIsProposedShownAndTheDrawerOpened)
{
    // Each case sells one G001 at 86.5, tenders an amount and then enters the change field. The
    // case gives the proposal, the display bytes and the drawer bytes expected.
    struct Case {
        const char* entry;
        bool supermarket;
        bool twoDecimals;
        const char* tendered;
        const char* change;
        QByteArray bytes; // after leaving the tendered money
        QByteArray drawer;
    };
    // Tendering 50 against 86.5 proposes a change of 0 but still sends and pulses. Without the
    // supermarket flag, and in a wholesale sale, only kPaid reaches the display and the drawer
    // stays empty.
    const Case cases[] = {
        { "零售单录入", true, false, "100", "13.5", kPaid + kChange13_5, kPulse },
        { "零售单录入", true, true, "100", "13.50", kPaid + kChange13_5, kPulse },
        { "零售单录入", true, false, "50", "0", kPaid + QByteArray("\x1b\x73\x34\x1b\x51\x41" "0\r"), kPulse },
        { "零售单录入", false, false, "100", "13.5", kPaid, QByteArray() },
        { "批发单录入", false, false, "100", "13.5", kPaid, QByteArray() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.supermarket ? " supermarket " : " ") + (c.twoDecimals ? "two decimals " : "") + c.tendered);
        ShowPaymentFields(QString::fromUtf8(c.entry));
        Option(QStringLiteral("单据中的数值保留小数后两位"), c.twoDecimals);
        // The drawer file is emptied between cases, so a pulse from an earlier case cannot be
        // counted again.
        QFile(m_drawer).resize(0);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(c.entry), c.supermarket));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        // Quantity is typed only when the scan left it empty, so each case sells exactly one
        // frame.
        if (Cell(w.Grid(), 1, Column(w, QStringLiteral("数量"))).isEmpty())
            TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), QStringLiteral("1"));
        w.Grid()->setCurrentCell(5, 2);
        ASSERT_EQ(w.TotalLabel(QStringLiteral("hjmoney"))->text(), c.twoDecimals ? QStringLiteral("86.50") : QStringLiteral("86.5"));
        QLineEdit* tendered = Edit(w, QStringLiteral("skmoney"));
        QLineEdit* change = Edit(w, QStringLiteral("zbmoney"));
        ASSERT_TRUE(tendered && change);
        Enter(tendered);
        tendered->selectAll();
        QTest::keyClicks(tendered, QString::fromUtf8(c.tendered));
        // Draining what the keyed line sent leaves only the bytes caused by leaving the tendered
        // field for the next Read.
        m_pty.Read(100); // what the lines sent
        Enter(change);
        EXPECT_EQ(change->text(), QString::fromUtf8(c.change));
        EXPECT_EQ(m_pty.Read(), c.bytes);
        EXPECT_EQ(Drawer(), c.drawer);
        w.close();
    }
}

// Each case enters one payment field, puts text in it and leaves it for khsj. It then checks the
// bytes the display got and the text the field keeps. With two decimals, 20.5 becomes 20.50. A
// deal amount of 八十 sends a figure of 0 but stays in the field as typed.
TEST_F(DocumentCounter, LeavingThePaymentFieldsDrivesTheDisplay)
{
    ShowPaymentFields(QStringLiteral("零售单录入"));
    struct Case {
        bool twoDecimals;
        const char* field;
        const char* typed;
        QByteArray bytes;
        const char* after;
    };
    const Case cases[] = {
        { true, "skmoney", "", QByteArray(), "" },
        { false, "skmoney", "", kPaid, "" },
        { true, "skmoney", "20.5", kPaid, "20.50" },
        { false, "sfmoney", "7", kPaid, "7" },
        { false, "cjmoney", "80", QByteArray("\x1b\x73\x32\x1b\x51\x41" "80\r"), "80" },
        { false, "cjmoney", "八十", QByteArray("\x1b\x73\x32\x1b\x51\x41" "0\r"), "八十" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed + (c.twoDecimals ? " two decimals" : ""));
        Option(QStringLiteral("单据中的数值保留小数后两位"), c.twoDecimals);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        QLineEdit* e = Edit(w, QString::fromUtf8(c.field));
        ASSERT_TRUE(e);
        Enter(e);
        // setText is used instead of keystrokes, so only the leave, not typing, can be what sends
        // the bytes.
        e->setText(QString::fromUtf8(c.typed));
        m_pty.Read(100);
        Enter(Edit(w, QStringLiteral("khsj")));
        EXPECT_EQ(m_pty.Read(), c.bytes);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.after));
        w.close();
    }
}

// Worked balance: a deal of 100 with 40 paid leaves yfye at 100 − 40 = 60. The 30 tendered does
// not enter it.
TEST_F(DocumentCounter, TheBalanceAndViewAndAMissingDevice)
{
    ShowPaymentFields(QStringLiteral("批发单录入"));
    // The balance: the paid money over the tendered one.
    {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("批发单录入")));
        w.TotalLabel(QStringLiteral("hjmoney"))->setText(QStringLiteral("100"));
        w.Qmcheck.SetText(QStringLiteral("skmoney"), QStringLiteral("30"));
        w.Qmcheck.SetText(QStringLiteral("sfmoney"), QStringLiteral("40"));
        w.Qmcheck.SetText(QStringLiteral("cjmoney"), QStringLiteral("100"));
        Enter(Edit(w, QStringLiteral("yfye")));
        EXPECT_EQ(Edit(w, QStringLiteral("yfye"))->text(), QStringLiteral("60"));
        w.close();
    }
    // Devices that are not there: the change is still proposed and nothing
    // is made where they should be.
    const QString display = m_dir.filePath(QStringLiteral("no-tty")), drawer = m_dir.filePath(QStringLiteral("no-lp"));
    SetDevices(display, drawer);
    ShowPaymentFields(QStringLiteral("零售单录入"));
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入"), true));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    w.Qmcheck.SetText(QStringLiteral("skmoney"), QStringLiteral("100"));
    Enter(Edit(w, QStringLiteral("zbmoney")));
    EXPECT_EQ(Edit(w, QStringLiteral("zbmoney"))->text(), QStringLiteral("13.5"));
    EXPECT_FALSE(QFile::exists(display));
    EXPECT_FALSE(QFile::exists(drawer));
    EXPECT_TRUE(ShownTexts().isEmpty());
    w.close();

    // 查看 proposes and sends nothing.
    SetDevices(m_pty.device(), m_drawer);
    // An audited sale already stored with a change of 13.5 is opened only to be viewed.
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, cjmoney, skmoney, zbmoney) "
                        "values (7, 'V1', '零售单', '2024-03-01', 'true', 'false', 1, 86.5, 100, 13.5)"));
    TFwcheck view;
    view.DocEntryName = QStringLiteral("录入");
    view.DocAction = QStringLiteral("查看");
    view.DocId = 7;
    view.show();
    QCoreApplication::processEvents();
    // Bytes sent while the viewed window opened are drained, so the Read below sees only what
    // entering the three fields sends.
    m_pty.Read(100);
    Enter(Edit(view, QStringLiteral("cjmoney")));
    Enter(Edit(view, QStringLiteral("zbmoney")));
    Enter(Edit(view, QStringLiteral("skmoney")));
    EXPECT_EQ(Edit(view, QStringLiteral("zbmoney"))->text(), QStringLiteral("13.5"));
    EXPECT_EQ(m_pty.Read(), QByteArray());
    EXPECT_EQ(Drawer(), QByteArray());
}

// The deal amount and the change proposed on entering their fields are
// selected whole, however the clerk comes there: what he types replaces the
// proposal, and the save stores what he typed.
TEST_F(DocumentCounter, WhatIsTypedReplacesTheProposalHoweverTheFieldIsEntered)
{
    // Every way of reaching cjmoney or zbmoney must leave its proposal wholly selected, so typing
    // replaces it. Worked numbers for the change: 100 tendered against 86.5 proposes 13.5. Typing
    // 5 then saves sfmoney 95, that is 100 − 5.
    enum class How { Click, DoubleClick, Tab, Enter };
    struct Case {
        const char* field;
        How how;
        const char* typed;
        const char* saved; // cjmoney/skmoney/zbmoney/sfmoney
    };
    const Case cases[] = {
        { "cjmoney", How::Click, "70", "70/0/0/0" },
        { "cjmoney", How::DoubleClick, "70", "70/0/0/0" },
        { "cjmoney", How::Tab, "70", "70/0/0/0" },
        { "cjmoney", How::Enter, "70", "70/0/0/0" }, // Enter on the empty line after the scan
        { "zbmoney", How::Click, "5", "86.5/100/5/95" },
        { "zbmoney", How::DoubleClick, "5", "86.5/100/5/95" },
        { "zbmoney", How::Tab, "5", "86.5/100/5/95" },
        { "zbmoney", How::Enter, "5", "86.5/100/5/95" }, // Enter in the money received
    };
    // These labels are indexed by the enum's value, so their order must match How.
    const char* const hows[] = { "click", "double click", "tab", "enter" };
    for (const Case& c : cases) {
        const QString field = QString::fromUtf8(c.field);
        SCOPED_TRACE(field.toStdString() + " by " + hows[int(c.how)]);
        const bool change = field == QStringLiteral("zbmoney");
        if (change)
            ShowPaymentFields(QStringLiteral("零售单录入"));
        // Documents from earlier cases are deleted, so the select after the save reads this case's
        // only row.
        Exec(QStringLiteral("delete from maincheck"));
        TFwcheck w;
        // The supermarket flag is set only for reaching cjmoney by Enter, where Enter on the empty
        // line after the scan moves focus to the deal amount.
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入"), c.how == How::Enter && !change));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        if (Cell(w.Grid(), 1, Column(w, QStringLiteral("数量"))).isEmpty())
            TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), QStringLiteral("1"));
        ASSERT_EQ(w.TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("86.5"));
        QLineEdit* e = Edit(w, field);
        ASSERT_TRUE(e);
        if (change) {
            // 100 is tendered first, so entering zbmoney has a change of 13.5 to propose.
            QLineEdit* tendered = Edit(w, QStringLiteral("skmoney"));
            Enter(tendered);
            QTest::keyClicks(tendered, QStringLiteral("100"));
        }
        switch (c.how) {
        case How::Click:
            QTest::mouseClick(e, Qt::LeftButton);
            break;
        case How::DoubleClick:
            // Through the window system: press, release, press, release.
            QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, e->mapTo(&w, e->rect().center()));
            break;
        case How::Tab: {
            // Back from the next field.
            QWidget* next = e->nextInFocusChain();
            // The focus chain is walked to the first visible, enabled, tab-focusable widget after
            // the field. If none exists, the walk stops at the field itself.
            while (next != e && !(next->focusPolicy() & Qt::TabFocus && next->isVisible() && next->isEnabled()))
                next = next->nextInFocusChain();
            next->setFocus();
            QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
            break;
        }
        case How::Enter:
            if (change)
                QTest::keyClick(Edit(w, QStringLiteral("skmoney")), Qt::Key_Return);
            else
                TypeCell(w.Grid(), 2, Column(w, QStringLiteral("商品编号")), QString());
            break;
        }
        QCoreApplication::processEvents();
        // The field must have focus before typing; otherwise the keystrokes would land elsewhere
        // and the saved figures would mean nothing.
        ASSERT_EQ(QApplication::focusWidget(), e);
        EXPECT_EQ(e->selectedText(), change ? QStringLiteral("13.5") : QStringLiteral("86.5")) << "the proposal is selected";
        QTest::keyClicks(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.typed));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
        QSqlQuery q(m_business);
        ASSERT_TRUE(q.exec(QStringLiteral("select cjmoney, skmoney, zbmoney, sfmoney from maincheck")) && q.next());
        // QString::arg(double) drops trailing zeros, so stored 86.5 and 0 read as "86.5" and "0",
        // the form the cases are written in.
        EXPECT_EQ(QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble()),
            QString::fromUtf8(c.saved));
    }
}

namespace {

// The nested document windows, recorded instead of shown; each answers as
// told.
class NestedRecorder {
public:
    // The current TFwcheck opener is kept and replaced by one that records the fields each nested
    // window would get. It then writes the answer's fields back onto them, so the calling window
    // sees the outcome the test chose.
    NestedRecorder()
    {
        m_kept = FindWindowOpener(QStringLiteral("TFwcheck"));
        RegisterWindowOpener(QStringLiteral("TFwcheck"), [this](WindowFields& f) {
            opened << f;
            for (const auto& [name, value] : answer.items())
                f.set(name, value);
        });
    }
    // Restoring the kept opener on destruction limits the recording to the test or loop pass that
    // made the recorder.
    ~NestedRecorder() { RegisterWindowOpener(QStringLiteral("TFwcheck"), m_kept); }
    QList<WindowFields> opened;
    WindowFields answer;

private:
    WindowOpener m_kept;
};

} // namespace

TEST_F(DocumentCounter, AReceiptFromARetailSaleStoresItAndPassesCustomerAgentAndSale)
{
    NestedRecorder nested;
    // Every question is answered Yes, so the sale is audited before the receipt is made.
    TFwcheck::SetQuestioner([](const QString&, bool) { return 1; }); // audit the sale first: Yes
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    EXPECT_TRUE(w.SpeedButton13->isVisible());
    EXPECT_EQ(w.SpeedButton13->text(), QStringLiteral("生成单据(&M)"));
    EXPECT_EQ(w.N4->text(), QStringLiteral("生成收款单"));
    EXPECT_EQ(w.N5->text(), QStringLiteral("生成加工检测单"));

    // A save check fails: nothing stored, nothing opened.
    w.SetHeaderText(QStringLiteral("khlb"), QStringLiteral("/批发客户"));
    w.N4Click();
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("类别必需包含[/零售客户]") });
    EXPECT_TRUE(nested.opened.isEmpty());
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 0);

    // A valid sale: stored, audited, shown again as posted, the receipt
    // opened.
    m_captured->shown.clear();
    w.SetHeaderText(QStringLiteral("khlb"), QStringLiteral("/零售客户"));
    w.SetHeaderText(QStringLiteral("customerid"), QStringLiteral("1"));
    w.SetHeaderText(QStringLiteral("agentid"), QStringLiteral("1"));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    w.N4Click();
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
    // The sale is the newest document, and its id is what the receipt's checkid must carry.
    const qint64 id = One(QStringLiteral("select max(id) from maincheck")).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(id)).toString(), QStringLiteral("true"));
    EXPECT_EQ(w.DocAction, QStringLiteral("查看"));
    EXPECT_EQ(w.DocId, id);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(nested.opened.size(), 1);
    const WindowFields& f = nested.opened.at(0);
    EXPECT_EQ(f.value(QStringLiteral("DocEntryName")), QStringLiteral("收款单录入"));
    EXPECT_EQ(f.value(QStringLiteral("DocAction")), QStringLiteral("添加"));
    // The receipt gets its parameters as newline-separated name=value pairs, in this order:
    // customer, agent, then the sale's id.
    EXPECT_EQ(f.value(QStringLiteral("DocParams")).split(QLatin1Char('\n')),
        (QStringList { QStringLiteral("customerid=1"), QStringLiteral("agentid=1"), QStringLiteral("checkid=") + QString::number(id) }));
    // After the nested receipt, the global Fwcheck points back at the sale's window.
    EXPECT_EQ(Fwcheck, &w);
}

TEST_F(DocumentCounter, AnOrderEntersAReceiptWithCustomerAndAgentOnly)
{
    NestedRecorder nested;
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("销售订单录入")));
    EXPECT_TRUE(w.SpeedButton13->isVisible());
    EXPECT_EQ(w.SpeedButton13->text(), QStringLiteral("录入收款单(&L)"));
    w.SetHeaderText(QStringLiteral("customerid"), QStringLiteral("3"));
    w.SetHeaderText(QStringLiteral("agentid"), QStringLiteral("1"));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    QTest::mouseClick(w.SpeedButton13, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(nested.opened.size(), 1);
    EXPECT_EQ(nested.opened.at(0).value(QStringLiteral("DocEntryName")), QStringLiteral("收款单录入"));
    // A receipt made from an order carries only customer and agent, with no checkid line.
    EXPECT_EQ(nested.opened.at(0).value(QStringLiteral("DocParams")).split(QLatin1Char('\n')),
        (QStringList { QStringLiteral("customerid=3"), QStringLiteral("agentid=1") }));
    EXPECT_EQ(w.DocAction, QStringLiteral("修改"));
}

// A cancelled inspection ends the sale's window; one audited while the sale
// is not leaves the sale open for its audit.
TEST_F(DocumentCounter, TheInspectionsCancelAndAuditCases)
{
    struct Case {
        const char* saved;
        const char* pending;
        bool saleOpen;
    };
    // The sale stays open only when the inspection was saved and left a linked document pending. A
    // cancelled inspection, or one with nothing pending, ends the sale's window.
    const Case cases[] = { { "false", "0", false }, { "true", "0", false }, { "true", "PENDING", true }, { "false", "PENDING", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " " + c.pending);
        NestedRecorder nested;
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        // The answer is set before N5Click, so the nested window reports DocSaved and
        // LinkedDocPending ("99" or "0") as this case needs.
        nested.answer = { { QStringLiteral("DocSaved"), QString::fromUtf8(c.saved) },
            { QStringLiteral("LinkedDocPending"), QString::fromUtf8(c.pending) == QStringLiteral("PENDING") ? QStringLiteral("99") : QStringLiteral("0") } };
        w.N5Click();
        ASSERT_EQ(nested.opened.size(), 1);
        const qint64 id = One(QStringLiteral("select max(id) from maincheck")).toLongLong();
        EXPECT_EQ(nested.opened.at(0).value(QStringLiteral("DocEntryName")), QStringLiteral("加工检测单录入"));
        // The inspection gets the stored sale's id as djid, so the sale is saved before the nested
        // window opens.
        EXPECT_EQ(nested.opened.at(0).value(QStringLiteral("DocParams")), QStringLiteral("djid=") + QString::number(id));
        EXPECT_EQ(w.isVisible(), c.saleOpen);
        EXPECT_EQ(w.DocSaved, !c.saleOpen);
        w.close();
    }
}

TEST_F(DocumentCounter, ATransferFromAPurchaseThroughTheServersCopy)
{
    // A second store and a transfer price of 70 let the made document show its store and the price
    // each kind takes: 70 for 变价调拨单 and 0 for 同价调拨单.
    Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '分店')"));
    Exec(QStringLiteral("update goods set dbprice=70 where id=1"));
    NestedRecorder nested;
    for (const char* type : { "同价调拨单", "变价调拨单" }) {
        SCOPED_TRACE(type);
        nested.opened.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("进货单录入")));
        EXPECT_TRUE(w.SpeedButton13->isVisible());
        w.SetHeaderText(QStringLiteral("customerid"), QStringLiteral("4"));
        w.SetHeaderText(QStringLiteral("jhstoreid"), QStringLiteral("2"));
        QTableWidget* grid = w.Grid();
        TypeCell(grid, 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(grid, 1, Column(w, QStringLiteral("数量")), QStringLiteral("3"));
        // The grid's cursor is moved off the keyed line before the menu item is chosen.
        grid->setCurrentCell(5, 2);
        if (QString::fromUtf8(type) == QStringLiteral("同价调拨单"))
            w.N8Click();
        else
            w.N9Click();
        EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
        const qint64 purchase = w.DocId;
        EXPECT_EQ(One(QStringLiteral("select djtype from maincheck where id=") + QString::number(purchase)).toString(), QStringLiteral("进货单"));
        ASSERT_EQ(nested.opened.size(), 1);
        const WindowFields& f = nested.opened.at(0);
        EXPECT_EQ(f.value(QStringLiteral("DocEntryName")), QString::fromUtf8(type) + QStringLiteral("录入"));
        EXPECT_EQ(f.value(QStringLiteral("DocAction")), QStringLiteral("修改"));
        // The made document's id comes from the nested window's fields; the queries below read it
        // straight from the business database.
        const QString made = f.value(QStringLiteral("DocId"));
        EXPECT_EQ(One(QStringLiteral("select djtype from maincheck where id=") + made).toString(), QString::fromUtf8(type));
        EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + made).toString(), QStringLiteral("false"));
        EXPECT_EQ(One(QStringLiteral("select chstoreid from maincheck where id=") + made).toLongLong(), 2);
        EXPECT_EQ(One(QStringLiteral("select number from detailcheck where checkid=") + made).toDouble(), 3);
        EXPECT_EQ(One(QStringLiteral("select price from detailcheck where checkid=") + made).toDouble(),
            QString::fromUtf8(type) == QStringLiteral("变价调拨单") ? 70 : 0);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.DocAction, QStringLiteral("修改"));
        w.close();
    }
}

// The server refuses the copy: "生成单据失败。" and the purchase stays
// stored and open. A stand-in between the client and the real server
// answers copydj with "false" and hands every other request on.
TEST_F(DocumentCounter, ARefusedTransferCopyShowsItsFailureAndKeepsThePurchase)
{
    const quint16 upstreamPort = s_server->port;
    // Every request goes through the scripted server. A copydj call is answered Ok with result
    // "false". Any other request is sent on to the real server, and its first complete reply frame
    // is returned.
    ScriptedServer proxy(ScriptedServer::RawReply([upstreamPort](const QCborMap& request) -> QList<QByteArray> {
        if (request.value(QStringLiteral("op")).toString() == QStringLiteral("call")
            && request.value(QStringLiteral("method")).toString() == QStringLiteral("copydj")) {
            QCborMap m = ScriptedServer::Ok();
            m.insert(QStringLiteral("result"), QStringLiteral("false"));
            return { Wire::EncodeFrame(m) };
        }
        // One upstream socket per thread is connected on first use and reused, so the logged-in
        // session stays on one connection to the real server.
        thread_local std::unique_ptr<QTcpSocket> upstream;
        if (!upstream) {
            upstream = std::make_unique<QTcpSocket>();
            upstream->connectToHost(QStringLiteral("127.0.0.1"), upstreamPort);
            upstream->waitForConnected(5000);
        }
        upstream->write(Wire::EncodeFrame(request));
        upstream->waitForBytesWritten(5000);
        QByteArray buffer;
        QCborMap reply;
        while (Wire::TakeFrame(buffer, &reply) != Wire::FrameState::Complete) {
            // With no reply within 10 seconds, the client gets nothing back for that request.
            if (!upstream->waitForReadyRead(10000))
                return {};
            buffer.append(upstream->readAll());
        }
        return { Wire::EncodeFrame(reply) };
    }));
    // The module is connected and logged in through the scripted server, and then given the user
    // and date that the rest of the test runs under.
    ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(*m_module, proxy.port));
    ASSERT_EQ(m_module->Call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    NestedRecorder nested;
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("进货单录入")));
    w.SetHeaderText(QStringLiteral("customerid"), QStringLiteral("4"));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    w.Grid()->setCurrentCell(5, 2);
    w.N8Click();
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("生成单据失败。") });
    EXPECT_TRUE(nested.opened.isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.DocAction, QStringLiteral("修改"));
    EXPECT_EQ(One(QStringLiteral("select djtype from maincheck where id=") + QString::number(w.DocId)).toString(), QStringLiteral("进货单"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 1);
    w.close();
    // The module is reconnected to the real server, so teardown and later tests do not go through
    // the scripted server.
    ConnectLoggedIn(*m_module, s_server->port);
}

// The two pictures: a member found by card in a retail sale, and a
// wholesale sale with its customer's contact.
TEST_F(DocumentCounter, PicturesOfAMemberFoundByCardAndAWholesaleCustomer)
{
    const QString folder = QStringLiteral(PQ_BINARY_DIR "/shots");
    QDir().mkpath(folder);
    {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        QLineEdit* card = Edit(w, QStringLiteral("hykh"));
        card->setFocus();
        // Typing card K001 and Return fills the header with customer 1. The picture shows the
        // member found by card.
        QTest::keyClicks(card, QStringLiteral("K001"));
        QTest::keyClick(card, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("1"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        w.Grid()->setCurrentCell(1, 2);
        SaveShot(w.grab().toImage(), QStringLiteral("header-member-by-card.png"), folder);
        w.close();
    }
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("批发单录入")));
    QLineEdit* name = Edit(w, QStringLiteral("name,customerid,id"));
    name->setFocus();
    // Typing hdyj in the customer name field and Return finds customer 3 by its spelling, filling
    // the wholesale header and its contact for the picture.
    QTest::keyClicks(name, QStringLiteral("hdyj"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("3"));
    SaveShot(w.grab().toImage(), QStringLiteral("header-wholesale-contact.png"), folder);
}

// A drawer port that takes no bytes (nobody reads it, or it reads nothing
// more) never holds the counter: the change is proposed, the pulse is given
// up and the sale is audited.
TEST_F(DocumentCounter, ADrawerThatTakesNothingNeverHoldsTheSale)
{
    const QString port = m_dir.filePath(QStringLiteral("lp-off"));
    // The drawer port is a named pipe, so the test controls whether anything reads it and how much
    // it can take.
    ASSERT_EQ(mkfifo(QFile::encodeName(port).constData(), 0600), 0);
    ShowPaymentFields(QStringLiteral("零售单录入"));
    SetDevices(m_pty.device(), port);
    TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    enum class Port { NoReader, Full };
    for (const Port kind : { Port::NoReader, Port::Full }) {
        SCOPED_TRACE(kind == Port::NoReader ? "no reader" : "full");
        int reader = -1;
        // The reader is opened without blocking first, so the writer's non-blocking open succeeds.
        // Writing stops when the pipe is full, and the pipe stays full while the reader is kept
        // open. In the NoReader case nobody opens the read end. POSIX then fails a non-blocking
        // write-only open of the pipe.
        if (kind == Port::Full) {
            reader = ::open(QFile::encodeName(port).constData(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            const int writer = ::open(QFile::encodeName(port).constData(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(writer, 0);
            const QByteArray block(4096, 'x');
            while (::write(writer, block.constData(), size_t(block.size())) > 0) {
            }
            ::close(writer);
        }
        // The count of audited documents before the sale proves that the click below audits
        // exactly one more.
        const qint64 before = One(QStringLiteral("select count(*) from maincheck where ifcheck='true'")).toLongLong();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入"), true));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        w.Qmcheck.SetText(QStringLiteral("skmoney"), QStringLiteral("100"));
        Enter(Edit(w, QStringLiteral("zbmoney")));
        EXPECT_EQ(Edit(w, QStringLiteral("zbmoney"))->text(), QStringLiteral("13.5"));
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); // 审核入帐
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where ifcheck='true'")).toLongLong(), before + 1)
            << ShownTexts().join(QLatin1Char(' ')).toStdString();
        // Draining the full pipe shows the pulse was given up instead of being queued behind the
        // filler bytes.
        if (reader >= 0) {
            QByteArray drained;
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
                drained.append(buffer, int(n));
            EXPECT_FALSE(drained.contains(Devices::DrawerPulse()));
            ::close(reader);
        }
        w.close();
    }
    // The questioner is reset, so its always-Yes answer does not reach later tests.
    TFwcheck::SetQuestioner({});
    EXPECT_TRUE(JournalFaults().isEmpty()) << JournalFaults().join(QLatin1Char('\n')).toStdString();
}
