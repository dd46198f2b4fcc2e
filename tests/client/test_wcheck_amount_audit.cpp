// A line keyed with Return from code to price ends there: the cursor goes to
// the next line's code, so the next code typed is a goods code and never the
// line's 金额. An audit that would book a line at an amount that is not its
// quantity times price (and discount) names the line and asks.
#include "documentfixture.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

class AmountAudit : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                            "values (2, 'G002', '镜架B', '副', '/镜架', 60, 150, '是', 0)"));
        Exec(QStringLiteral("insert into customer (id, number, name, class) values (1, 'GH000001', '明光镜架厂', '/供货商')"));
        Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='goods'"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='customer'"));
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return text.startsWith(QStringLiteral("以下商品行的金额")) ? m_answer : 1;
        });
    }
    // Before each case: ten frames of G001 in stock at 600, no question or
    // message yet, and the answer the amounts' question gets.
    void Reset(int answer)
    {
        Exec(QStringLiteral("update storegoods set kcnumber=10, kcmoney=600 where id=1"));
        m_questions.clear();
        m_captured->shown.clear();
        m_answer = answer;
    }
    // Line 1 keyed as 2 × 80 of G001, its 金额 typed over when amount is given.
    void KeyLine(TFwcheck& w, const QString& amount)
    {
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), QStringLiteral("2"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("价格")), QStringLiteral("80"));
        if (!amount.isEmpty())
            TypeCell(w.Grid(), 1, Column(w, QStringLiteral("金额")), amount);
    }
    // A new document of the window for customer 1 or 2 in store 1 (the
    // store column its kind names), its line keyed, then 审核入帐 clicked.
    void KeyAndAudit(TFwcheck& w, const QString& window, const QString& customer, const QString& storeColumn, const QString& amount)
    {
        ASSERT_TRUE(ShowNew(w, window));
        w.Qmcheck.SetText(QStringLiteral("customerid"), customer);
        w.Qmcheck.SetText(storeColumn, QStringLiteral("1"));
        KeyLine(w, amount);
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QStringList m_questions;
    int m_answer = 0;
};

} // namespace

// The keys of a purchase as a clerk types them: G001, Return, 2, Return, 80,
// Return, G002, Return. The first line reads 2 × 80 = 160, the second holds
// G002.
TEST_F(AmountAudit, AfterThePriceTheNextCodeStartsTheNextLine)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("进货单录入")));
    const int code = Column(w, QStringLiteral("商品编号"));
    TypeCell(w.Grid(), 1, code, QStringLiteral("G001"));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), QStringLiteral("2"));
    ASSERT_EQ(w.Grid()->currentColumn(), Column(w, QStringLiteral("价格")));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("价格")), QStringLiteral("80"));
    EXPECT_EQ(w.Grid()->currentRow(), 1);
    EXPECT_EQ(w.Grid()->currentColumn(), code);
    // The next code is typed where the cursor is: line 2's code.
    TypeCell(w.Grid(), w.Grid()->currentRow() + 1, w.Grid()->currentColumn(), QStringLiteral("G002"));
    EXPECT_EQ(Cell(w.Grid(), 1, Column(w, QStringLiteral("数量"))) + QLatin1Char('/') + Cell(w.Grid(), 1, Column(w, QStringLiteral("价格"))) + QLatin1Char('/')
                  + Cell(w.Grid(), 1, Column(w, QStringLiteral("金额"))),
              QStringLiteral("2/80/160"));
    EXPECT_EQ(Cell(w.Grid(), 2, code), QStringLiteral("G002"));
    EXPECT_EQ(Cell(w.Grid(), 2, 1), QStringLiteral("2"));
    w.close();
}

// Every kind with a 价格 column: Return from it lands on the next line's
// code, whatever follows the price (折扣, 金额, 零售价).
TEST_F(AmountAudit, ReturnFromThePriceLandsOnTheNextLineInEveryKind)
{
    for (const char* entry : { "进货单录入", "进货退货单录入", "零售单录入", "批发单录入", "销售退货单录入", "进货订单录入", "报损单录入" }) {
        SCOPED_TRACE(entry);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(entry)));
        const int price = Column(w, QStringLiteral("价格"));
        ASSERT_GT(price, 0);
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(w.Grid(), 1, price, QStringLiteral("80"));
        EXPECT_EQ(w.Grid()->currentRow(), 1);
        EXPECT_EQ(w.Grid()->currentColumn(), Column(w, QStringLiteral("商品编号")));
        EXPECT_EQ(Cell(w.Grid(), 1, price), QStringLiteral("80"));
        w.close();
    }
}

// A purchase whose 金额 was typed over (2 for 2 × 80) is named and asked
// for: No leaves the draft, Yes books it at the amount; a line that keeps
// its product asks nothing. The books hold.
TEST_F(AmountAudit, AnAmountThatIsNotQuantityTimesPriceIsNamedAndAsked)
{
    const QString question = QStringLiteral("以下商品行的金额不等于数量×价格×折扣，审核后将按金额入帐：\n第1行【镜架A】金额 2，而 2 × 80 = 160\n是否继续审核？");
    const struct {
        const char* what;
        const char* amount; // typed into 金额; empty: as computed
        int answer;
        bool asked;
        const char* ifcheck;
        const char* stock; // kcnumber/kcmoney of G001 after
    } cases[] = {
        { "typed over, No", "2", 0, true, "false", "10.0/600.0" },
        { "typed over, Yes", "2", 1, true, "true", "12.0/602.0" },
        { "as computed", "", 0, false, "true", "12.0/760.0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.answer);
        TFwcheck w;
        ASSERT_NO_FATAL_FAILURE(KeyAndAudit(w, QStringLiteral("进货单录入"), QStringLiteral("1"), QStringLiteral("jhstoreid"), QString::fromUtf8(c.amount)));
        EXPECT_EQ(m_questions.contains(question), c.asked) << m_questions.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(w.DocId)).toString(), QString::fromUtf8(c.ifcheck));
        EXPECT_EQ(One(QStringLiteral("select kcnumber || '/' || kcmoney from storegoods where id=1")).toString(), QString::fromUtf8(c.stock));
        EXPECT_EQ(JournalFaults(), QStringList());
        w.close();
    }
}

// A sale saved and audited by one call asks the same question of the lines
// typed in the window before anything is sent: No keeps it a draft, Yes books
// the typed amount.
TEST_F(AmountAudit, ASaleSavedAndAuditedAtOnceAsksOfItsTypedLines)
{
    // 批发单 takes a typed amount as the line's discount, to three decimals:
    // what is left over is asked of like any other difference.
    const QString named = QStringLiteral("第1行【镜架A】金额 150，而 2 × 80 × 0.937 = 149.92");
    const struct {
        const char* what;
        int answer;
        const char* ifcheck;
        const char* stock; // kcnumber of G001 after
    } cases[] = {
        { "No: a draft", 0, "false", "10" },
        { "Yes: booked at the amount", 1, "true", "8" },
    };
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'PF000001', '东门眼镜店', '/批发客户')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.answer);
        TFwcheck w;
        ASSERT_NO_FATAL_FAILURE(KeyAndAudit(w, QStringLiteral("批发单录入"), QStringLiteral("2"), QStringLiteral("chstoreid"), QStringLiteral("150")));
        EXPECT_TRUE(m_questions.join(QLatin1Char('|')).contains(named)) << m_questions.join(QLatin1Char('|')).toStdString();
        ASSERT_GT(w.DocId, 0) << ::testing::PrintToString(m_captured->shown);
        EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(w.DocId)).toString(), QString::fromUtf8(c.ifcheck));
        EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where id=1")).toString(), QString::fromUtf8(c.stock));
        EXPECT_EQ(JournalFaults(), QStringList());
        w.close();
    }
}
