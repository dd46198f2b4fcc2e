// Two clerks' windows on one draft or one record: the window that loaded an
// older draft is told so and saves nothing over the other's; two record
// editors keep each other's fields; a sale gives its member only what its
// clerk typed, never an older prescription over a newer one.
#include "baseinfo/Uwbaseinfo.h"
#include "documentfixture.h"
#include "loadedvalues.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Converts UTF-8 literals such as the Chinese entry names to QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// Two windows opened on one draft sale or one record, sharing one database, so that a save by one
// is seen by the other.
class TwoClerks : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // Member 7 gets a prescription (ABC72, ABC73), phone 111 and address 老地址. The sale draft
        // carries the same prescription and phone.
        Exec(U("insert into customer (id, number, name, class, ABC72, ABC73, lxphone, txaddress) "
               "values (7, 'LS000007', '王芳', '/零售客户', '-1.00', '-1.25', '111', '老地址')"));
        // Sets the customer row of 标识 to 7, the id inserted by hand just above.
        Exec(U("update systemset set f_value='7' where mkey='标识' and name='customer'"));
        Exec(U("update goods set pm='镜架A' where id=1"));
        // Any question a window asks during these tests is answered 1 at once, without a dialog.
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    }

    // A draft sale of one frame G001 at 150 to the member, as a window saves it.
    QString Draft()
    {
        // Fields are written as name=^=value, joined by "|^|". ifcheck=false leaves the draft
        // unaudited. The reply is the new id as text, and a reply that is not a positive number
        // fails the expectation.
        const QString id = m_module->Call(QStringLiteral("writecheckinfo"),
            { U("零售单录入"), U("添加"), QString(),
                U("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1|^|customerid=^=7"
                  "|^|ABC72=^=-1.00|^|ABC73=^=-1.25|^|khdh=^=111|^|cjmoney=^=150|^|sfmoney=^=150|^|subjectid=^=0"),
                U("goodsid=^=1|^|number=^=1|^|price=^=150|^|je=^=150|^|zk=^=1"), U("true"), U("false") });
        EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
        return id;
    }
    // The entry name, the action 修改 and the id are set before show(). processEvents then runs the
    // events that the show queued.
    static void OpenDraft(TFwcheck& w, const QString& id)
    {
        w.DocEntryName = U("零售单录入");
        w.DocAction = U("修改");
        w.DocId = id.toLongLong();
        w.show();
        QCoreApplication::processEvents();
    }
    // Also points the global Fwbaseinfo at this window. Returns whether the window became active,
    // which the callers assert.
    static bool ShowEditor(TFwbaseinfo& w, const QString& kind, qint64 id)
    {
        w.EntryKind = kind;
        w.EntryAction = U("修改");
        w.RecordId = id;
        Fwbaseinfo = &w;
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    // The texts of the message boxes the fixture captured, in the order they were shown.
    QStringList Shown() const
    {
        QStringList out;
        for (const ::Shown& s : m_captured->shown)
            out << s.text;
        return out;
    }
};

} // namespace

TEST_F(TwoClerks, AStaleDocumentWindowsAuditSaysSoAndTheOtherClerksDraftIsPostedAsSaved)
{
    const QString id = Draft();
    TFwcheck b;
    // b opens before a, so both windows hold the draft as written, with quantity 1.
    OpenDraft(b, id);
    TFwcheck a;
    OpenDraft(a, id);
    // Column looks the column up by caption. A missing caption gives a negative index, hence the
    // ASSERT_GE.
    const int qty = Column(a, U("数量")), amount = Column(a, U("金额"));
    ASSERT_GE(qty, 0);
    EXPECT_EQ(Cell(b.Grid(), 1, qty), U("1"));
    // A types 2 and saves, then 3 and saves again: its own save is no
    // other clerk's.
    TypeCell(a.Grid(), 1, qty, U("2"));
    ASSERT_TRUE(a.SaveDocument()) << Shown().join(' ').toStdString();
    TypeCell(a.Grid(), 1, qty, U("3"));
    // After 3 is typed the amount is recomputed as 3 × 150 = 450 before anything is saved.
    EXPECT_EQ(Cell(a.Grid(), 1, amount), U("450"));
    QTest::mouseClick(a.SpeedButton1, Qt::LeftButton);
    // No message must appear: a's second save follows its own first save and must not be taken for
    // a change by the other clerk.
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(' ').toStdString();
    EXPECT_TRUE(a.DocSaved);
    // total() returns a real number, hence "3.0/450.0".
    EXPECT_EQ(One(U("select total(number) || '/' || total(je) from detailcheck where checkid=") + id).toString(), U("3.0/450.0"));

    // B, still showing 1, presses 审核入帐.
    QTest::mouseClick(b.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    // b still shows quantity 1, so its audit must report DocumentChanged and post nothing. ifcheck
    // stays false and a's 3/450 stays in the details.
    EXPECT_EQ(Shown(), QStringList { LoadedValues::DocumentChanged });
    EXPECT_EQ(One(U("select ifcheck from maincheck where id=") + id).toString(), U("false"));
    EXPECT_EQ(One(U("select total(number) || '/' || total(je) from detailcheck where checkid=") + id).toString(), U("3.0/450.0"));
    b.close();

    // Reopened, the draft is audited as the other clerk left it.
    m_captured->shown.clear();
    TFwcheck again;
    OpenDraft(again, id);
    // A window opened after a's saves loads quantity 3 and audits without a message.
    EXPECT_EQ(Cell(again.Grid(), 1, qty), U("3"));
    QTest::mouseClick(again.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(' ').toStdString();
    EXPECT_EQ(One(U("select ifcheck from maincheck where id=") + id).toString(), U("true"));
    // The audit posts the 3 frames, leaving 7 in store 1.
    EXPECT_EQ(One(U("select kcnumber from storegoods where goodsid=1 and storeid=1")).toDouble(), 7);
    EXPECT_EQ(JournalFaults(), QStringList());
}

TEST_F(TwoClerks, ADraftAuditedAfterANewExamLeavesTheMembersPrescriptionAndPhone)
{
    // The draft carries the prescription -1.00 and phone 111 that the member had when the sale was
    // started.
    const QString id = Draft();
    TFwcheck sale;
    OpenDraft(sale, id);
    // The optometrist stores a new exam and phone in the member's editor.
    {
        // The editor lives in its own block, so it is closed before the sale window audits.
        TFwbaseinfo e;
        ASSERT_TRUE(ShowEditor(e, U("零售客户录入"), 7));
        e.SetFieldText(U("ABC72"), U("-2.50"));
        e.SetFieldText(U("lxphone"), U("222"));
        e.SpeedButton1->click();
        ASSERT_TRUE(e.RecordSaved) << Shown().join(' ').toStdString();
    }
    // The member now holds the newer exam -2.50 and phone 222.
    EXPECT_EQ(One(U("select ABC72 || '/' || lxphone from customer where id=7")).toString(), U("-2.50/222"));
    // The sale's window, opened before, audits the draft as it stands.
    QTest::mouseClick(sale.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(' ').toStdString();
    EXPECT_EQ(One(U("select ifcheck from maincheck where id=") + id).toString(), U("true"));
    // After the audit the member still holds -2.50 and 222. The older values stored in the draft
    // must not overwrite them.
    EXPECT_EQ(One(U("select ABC72 || '/' || lxphone from customer where id=7")).toString(), U("-2.50/222"));
    EXPECT_EQ(JournalFaults(), QStringList());
}

TEST_F(TwoClerks, TwoEditorsOnOneCustomerAndOnOneFrameKeepEachOthersChanges)
{
    struct Case {
        const char* kind;
        qint64 id;
        const char* firstField;
        const char* firstText;
        const char* secondField;
        const char* secondText;
        const char* readBack;
        const char* expected;
    };
    // In each case the two editors change different fields of the same record. Both saves must
    // succeed and the read-back must show both changes. lsprice is numeric, hence 180.0.
    const Case cases[] = {
        { "零售客户录入", 7, "lxphone", "222", "txaddress", "新地址", "select lxphone || '/' || txaddress from customer where id=7", "222/新地址" },
        { "镜架录入", 1, "lsprice", "180", "cd", "厦门", "select lsprice || '/' || cd from goods where id=1", "180.0/厦门" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_captured->shown.clear();
        TFwbaseinfo a;
        ASSERT_TRUE(ShowEditor(a, U(c.kind), c.id));
        TFwbaseinfo b;
        ASSERT_TRUE(ShowEditor(b, U(c.kind), c.id));
        a.SetFieldText(U(c.firstField), U(c.firstText));
        // ShowEditor left Fwbaseinfo pointing at b, so it is pointed back at a before a saves, and
        // at b again before b saves.
        Fwbaseinfo = &a;
        a.SpeedButton1->click();
        ASSERT_TRUE(a.RecordSaved) << Shown().join(' ').toStdString();
        b.SetFieldText(U(c.secondField), U(c.secondText));
        Fwbaseinfo = &b;
        b.SpeedButton1->click();
        ASSERT_TRUE(b.RecordSaved) << Shown().join(' ').toStdString();
        EXPECT_EQ(One(U(c.readBack)).toString(), U(c.expected));
    }
    // Both change the price: the second is told and saves nothing.
    m_captured->shown.clear();
    TFwbaseinfo a;
    ASSERT_TRUE(ShowEditor(a, U("镜架录入"), 1));
    TFwbaseinfo b;
    ASSERT_TRUE(ShowEditor(b, U("镜架录入"), 1));
    a.SetFieldText(U("lsprice"), U("200"));
    Fwbaseinfo = &a;
    a.SpeedButton1->click();
    ASSERT_TRUE(a.RecordSaved) << Shown().join(' ').toStdString();
    b.SetFieldText(U("lsprice"), U("99"));
    Fwbaseinfo = &b;
    b.SpeedButton1->click();
    // Both editors changed lsprice. a saved 200 first, so b's 99 is refused with RecordChanged and
    // the stored price stays 200.
    EXPECT_FALSE(b.RecordSaved);
    EXPECT_EQ(Shown(), QStringList { LoadedValues::RecordChanged });
    EXPECT_EQ(One(U("select lsprice from goods where id=1")).toDouble(), 200);
}
