// Prices an audit takes from a document keyed in the window: a purchase
// changes a goods item's retail price only when the clerk put it into the
// line's 零售价 and said yes to the change; a stored price of 0 comes back
// as 0; a sale below cost is approved only by a user who may see costs.
#include "documentfixture.h"
#include "numtext.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

class AuditPrices : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        Exec(QStringLiteral("insert into customer (id, number, name, class) values (1, 'GH000001', '明光镜架厂', '/供货商')"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='customer'"));
        // The opening question is answered Yes; the retail price question as the test says.
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return text.startsWith(QStringLiteral("审核后将改变以下商品的零售价")) ? m_priceAnswer : 1;
        });
    }

    // A new purchase of G001 from the supplier into 总店, its quantity typed.
    void NewPurchase(TFwcheck& w, const QString& quantity)
    {
        ASSERT_TRUE(ShowNew(w, QStringLiteral("进货单录入")));
        w.Qmcheck.SetText(QStringLiteral("customerid"), QStringLiteral("1"));
        w.Qmcheck.SetText(QStringLiteral("jhstoreid"), QStringLiteral("1"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), quantity);
    }
    // Return pressed where the grid's cursor is, n times.
    static void Returns(TFwcheck& w, int n)
    {
        for (int i = 0; i < n; ++i) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.Grid();
            QTest::keyClick(target, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    }
    double RetailPrice() { return One(QStringLiteral("select lsprice from goods where id=1")).toDouble(); }

    QStringList m_questions;
    int m_priceAnswer = 0;
};

} // namespace

// "G001, Return, 1, Return, Return": the cursor is on the next line, never
// in the line's 零售价, so the next code typed is a goods code.
TEST_F(AuditPrices, ReturnWalksPastTheRetailPriceToTheNextLine)
{
    TFwcheck w;
    NewPurchase(w, QStringLiteral("1"));
    const int retail = Column(w, QStringLiteral("零售价"));
    ASSERT_GT(retail, 0);
    EXPECT_EQ(w.Grid()->currentColumn(), Column(w, QStringLiteral("价格")));
    Returns(w, 1);
    EXPECT_NE(w.Grid()->currentColumn(), retail);
    EXPECT_EQ(w.Grid()->currentRow(), 1);
    EXPECT_EQ(Cell(w.Grid(), 1, retail), QStringLiteral("150"));
    w.close();
}

// A 零售价 typed into its cell changes the goods' price only after the audit
// has named the change and the clerk said yes; a line that keeps the goods'
// price asks nothing. The books hold either way.
TEST_F(AuditPrices, TheAuditNamesTheRetailPricesItChangesAndAsks)
{
    const struct {
        const char* what;
        const char* typedRetail; // empty: the line keeps the goods' 150
        int answer;
        bool asked, audited;
        double lsprice;
    } cases[] = {
        { "kept", "", 0, false, true, 150 },
        { "changed, No", "1", 0, true, false, 150 },
        { "changed, Yes", "168", 1, true, true, 168 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_questions.clear();
        m_captured->shown.clear();
        m_priceAnswer = c.answer;
        const double before = RetailPrice();
        TFwcheck w;
        NewPurchase(w, QStringLiteral("1"));
        if (*c.typedRetail)
            TypeCell(w.Grid(), 1, Column(w, QStringLiteral("零售价")), QString::fromUtf8(c.typedRetail));
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString question = QStringLiteral("审核后将改变以下商品的零售价：\n【镜架A】") + NumberText(before) + QStringLiteral(" → ")
            + QString::fromUtf8(c.typedRetail) + QStringLiteral("\n是否继续审核？");
        EXPECT_EQ(m_questions.contains(question), c.asked) << m_questions.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(w.DocId)).toString(),
                  c.audited ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(RetailPrice(), c.lsprice);
        EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
        EXPECT_EQ(JournalFaults(), QStringList());
        w.close();
    }
}

// Stored as 2 × 0, a purchase draft opens as 2 × 0 (not at the last purchase
// price) and audits as 0: no 进货打折收入, the stock's value unchanged.
TEST_F(AuditPrices, APurchaseDraftPricedZeroReopensAsZero)
{
    qint64 id = 0;
    {
        TFwcheck w;
        NewPurchase(w, QStringLiteral("2"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("价格")), QStringLiteral("0"));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.DocSaved);
        id = w.DocId;
    }
    ASSERT_EQ(One(QStringLiteral("select price || '/' || number || '/' || ifnull(je, 'null') from detailcheck where checkid=%1").arg(id)).toString(),
              QStringLiteral("0.0/2.0/0.0"));
    TFwcheck again;
    again.DocEntryName = QStringLiteral("进货单录入");
    again.DocAction = QStringLiteral("修改");
    again.DocId = id;
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(again.Grid(), 1, Column(again, QStringLiteral("价格"))), QStringLiteral("0"));
    EXPECT_EQ(Cell(again.Grid(), 1, Column(again, QStringLiteral("金额"))), QStringLiteral("0"));
    QTest::mouseClick(again.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    ASSERT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(id)).toString(), QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from subchange j join subject s on s.id=j.subjectid where s.name='进货打折收入' and j.checkid=%1").arg(id))
                  .toInt(),
              0);
    EXPECT_EQ(One(QStringLiteral("select kcnumber || '/' || kcmoney from storegoods where id=1")).toString(), QStringLiteral("12.0/600.0"));
    EXPECT_EQ(JournalFaults(), QStringList());
}

// A sale below cost keyed by a clerk without the cost right: no question,
// he is told it needs someone who may approve it, and nothing is posted.
// The same sale by a user with the right is asked and posts on Yes.
TEST_F(AuditPrices, BelowCostIsApprovedOnlyByAUserWhoSeesCosts)
{
    const QStringList clerk { QStringLiteral("销售单录入权限"), QStringLiteral("销售单审核权限") };
    const struct {
        const char* user;
        QStringList rights;
        QStringList questions, shown;
        const char* ifcheck;
    } cases[] = {
        { "店员甲", clerk, {}, { QStringLiteral("对不起，此单据须由有权审批的人员审核入帐。") }, "false" },
        { "店长乙", clerk + QStringList { QStringLiteral("查看成本及毛利权限") },
            { QStringLiteral("【镜架A】的销售价低于成本价，是否继续审核？") }, {}, "true" },
    };
    // The opening stage is over: only the below-cost question is left to ask.
    Exec(QStringLiteral("delete from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
    Exec(QStringLiteral("insert into systemset (id, mkey, name, f_value) values ((select max(id)+1 from systemset), '期初建帐', '是否为期初建帐阶段', 'false')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_NO_FATAL_FAILURE(UseUser(QString::fromUtf8(c.user), c.rights));
        m_questions.clear();
        m_captured->shown.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("价格")), QStringLiteral("10")); // cost 60
        auto* paid = qobject_cast<QLineEdit*>(FieldControl(w, QStringLiteral("sfmoney")));
        ASSERT_TRUE(paid);
        paid->clear();
        QTest::mouseClick(paid, Qt::LeftButton);
        QTest::keyClicks(paid, QStringLiteral("10"));
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        QStringList asked = m_questions;
        asked.removeIf([](const QString& q) { return q.startsWith(QStringLiteral("本单据审核后")); });
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(ShownTexts(), c.shown);
        EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(w.DocId)).toString(), QString::fromUtf8(c.ifcheck));
        EXPECT_EQ(JournalFaults(), QStringList());
        w.close();
    }
}
