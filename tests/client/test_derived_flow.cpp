// The documents made from a retail sale, through the real windows to the
// end: a receipt made from a sale being entered, and a processing
// inspection audited while its sale is still a draft, each with both
// documents posted and the books exact.
#include "choosershop.h"
#include "documentfixture.h"
#include "modalsteps.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <cmath>

namespace {

using Ids = choosershop::Ids;

class DerivedFlow : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        choosershop::MakeShop([this](const QString& sql) { Exec(sql); });
        Exec(QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        RegisterAllWindowOpeners();
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return 1;
        });
        m_before = Read();
    }

    // What the books must agree on, each pair equal: stock value and its
    // account, the customers' receivables and theirs.
    struct Figures {
        double stockValue = 0, stockAccount = 0, receivables = 0, receivableAccount = 0;
    };
    Figures Read()
    {
        Figures f;
        f.stockValue = One(QStringLiteral("select total(kcmoney) from storegoods")).toDouble();
        f.stockAccount = One(QStringLiteral("select ljmoney from subject where name='库存商品'")).toDouble();
        f.receivables = One(QStringLiteral("select total(ysmoney) from customer")).toDouble();
        f.receivableAccount = One(QStringLiteral("select ljmoney from subject where name='应收款'")).toDouble();
        return f;
    }
    void ExpectBooksHold()
    {
        EXPECT_EQ(JournalFaults(), QStringList());
        // The shop's opening figures are not in its journal: what posting
        // moved is compared.
        const Figures f = Read();
        EXPECT_EQ(std::llround((f.stockValue - m_before.stockValue) * 100), std::llround((f.stockAccount - m_before.stockAccount) * 100));
        EXPECT_EQ(std::llround((f.receivables - m_before.receivables) * 100),
            std::llround((f.receivableAccount - m_before.receivableAccount) * 100));
        EXPECT_NE(std::llround(f.stockValue * 100), std::llround(m_before.stockValue * 100)) << "the sale moved no stock";
    }
    Figures m_before;

    // A sale of one frame (150) to 张三 by 小王, typed in a new window.
    void EnterSale(TFwcheck& w)
    {
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        // The clerk types the customer's number and Enter finds him.
        auto* number = qobject_cast<QLineEdit*>(FieldControl(w, QStringLiteral("number,customerid,id")));
        ASSERT_TRUE(number);
        number->setFocus(Qt::TabFocusReason);
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("C0001"));
        QTest::keyClick(number, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QString::number(Ids::retail));
        w.SetHeaderText(QStringLiteral("agentid"), QString::number(Ids::employee));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    }
    QString Of(qint64 id, const char* column)
    {
        return One(QStringLiteral("select %1 from maincheck where id=%2").arg(QLatin1String(column)).arg(id)).toString();
    }
};

} // namespace

// 生成收款单 on a sale being entered: the clerk is asked to audit the sale
// first; the sale is posted, the receipt settles it with 20 in cash and is
// posted too; the customer owes 130 and the books agree.
TEST_F(DerivedFlow, AReceiptFromASaleBeingEnteredPostsBoth)
{
    TFwcheck w;
    EnterSale(w);
    bool receiptCame = false;
    QString receiptSettles;
    {
        ModalSteps steps;
        steps.On<TFwcheck>([&](TFwcheck* r) {
            receiptCame = true;
            EXPECT_EQ(r->DocEntryName, QStringLiteral("收款单录入"));
            receiptSettles = r->Qmcheck.Text(QStringLiteral("ysdjid"));
            TypeCell(r->Grid(), 1, Column(*r, QStringLiteral("科目编号")), QStringLiteral("1001"));
            TypeCell(r->Grid(), 1, Column(*r, QStringLiteral("金额")), QStringLiteral("20"));
            QTest::mouseClick(r->SpeedButton4, Qt::LeftButton);
            if (r->isVisible())
                r->reject();
        });
        w.N4Click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(steps.done());
    }
    ASSERT_TRUE(receiptCame) << ShownTexts().join(QLatin1Char('|')).toStdString() << " " << One(QStringLiteral("select customerid from maincheck where id>3")).toString().toStdString();
    EXPECT_EQ(m_questions,
        QStringList { QStringLiteral("收款单只能结算已审核的单据，生成收款单前须先审核入帐此零售单。是否现在审核入帐？") });
    EXPECT_EQ(ShownTexts(), QStringList());
    const qint64 sale = w.DocId;
    ASSERT_GT(sale, 3);
    EXPECT_EQ(receiptSettles, QString::number(sale));
    EXPECT_EQ(Of(sale, "djtype"), QStringLiteral("零售单"));
    EXPECT_EQ(Of(sale, "ifcheck"), QStringLiteral("true"));
    const qint64 receipt = One(QStringLiteral("select max(id) from maincheck where djtype='收款单'")).toLongLong();
    ASSERT_GT(receipt, sale);
    EXPECT_EQ(Of(receipt, "ifcheck"), QStringLiteral("true"));
    EXPECT_EQ(Of(receipt, "ysdjid"), QString::number(sale));
    EXPECT_EQ(One(QStringLiteral("select ysmoney from customer where id=1")).toDouble(), 130.0);
    EXPECT_EQ(One(QStringLiteral("select skje from maincheck where id=%1").arg(sale)).toDouble(), 20.0);
    ExpectBooksHold();
    // The sale's window shows the posted sale.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.DocAction, QStringLiteral("查看"));
}

// The receipt made from a sale proposes what the sale leaves open, in cash;
// the clerk takes the bank instead by typing its name where the subject's
// number goes, and settles part of it.
TEST_F(DerivedFlow, AReceiptFromASaleProposesWhatIsOpenInCashAndTakesSubjectsByName)
{
    const struct {
        const char* what;
        const char* subject; // typed over the proposed line; "" keeps it
        const char* amount;  // typed over the proposed line; "" keeps it
        const char* account; // the subject the receipt's line posts to
        double owed;
    } cases[] = {
        { "the proposal as it stands", "", "", "现金", 0 },
        { "the bank by name and part of it", "工商银行", "100", "工商银行", 50 },
    };
    for (const auto& c : cases) {
        const double owedBefore = One(QStringLiteral("select ysmoney from customer where id=1")).toDouble();
        TFwcheck w;
        EnterSale(w);
        // The store the last document (a receipt, after the first case) leaves
        // to propose is none.
        w.SetHeaderText(QStringLiteral("chstoreid"), QStringLiteral("1"));
        QStringList proposed;
        {
            ModalSteps steps;
            steps.On<TFwcheck>([&](TFwcheck* r) {
                QTableWidget* g = r->Grid();
                proposed << Cell(g, 1, Column(*r, QStringLiteral("科目编号"))) << Cell(g, 1, Column(*r, QStringLiteral("科目全名")))
                         << Cell(g, 1, Column(*r, QStringLiteral("金额"))) << r->TotalLabel(QStringLiteral("hjmoney"))->text();
                if (*c.subject) {
                    TypeCell(g, 1, Column(*r, QStringLiteral("科目编号")), QString::fromUtf8(c.subject));
                    EXPECT_EQ(Cell(g, 1, Column(*r, QStringLiteral("科目全名"))), QString::fromUtf8(c.subject)) << c.what;
                }
                if (*c.amount)
                    TypeCell(g, 1, Column(*r, QStringLiteral("金额")), QString::fromUtf8(c.amount));
                QTest::mouseClick(r->SpeedButton4, Qt::LeftButton);
                if (r->isVisible())
                    r->reject();
            });
            w.N4Click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(steps.done()) << c.what;
        }
        EXPECT_EQ(proposed, (QStringList { QStringLiteral("1001"), QStringLiteral("现金"), QStringLiteral("150"), QStringLiteral("150") })) << c.what;
        EXPECT_EQ(ShownTexts(), QStringList()) << c.what;
        const qint64 receipt = One(QStringLiteral("select max(id) from maincheck where djtype='收款单'")).toLongLong();
        EXPECT_EQ(Of(receipt, "ifcheck"), QStringLiteral("true")) << c.what;
        EXPECT_EQ(One(QStringLiteral("select name from subject where id=(select subjectid from detailcheck where checkid=%1)").arg(receipt)).toString(),
            QString::fromUtf8(c.account)) << c.what;
        EXPECT_EQ(One(QStringLiteral("select ysmoney from customer where id=1")).toDouble(), owedBefore + c.owed) << c.what;
        EXPECT_EQ(One(QStringLiteral("select cjmoney - skje from maincheck where id=%1").arg(w.DocId)).toDouble(), c.owed) << c.what;
        ExpectBooksHold();
        w.close();
    }
}

// The clerk declines the audit: nothing is stored and no receipt opens.
TEST_F(DerivedFlow, AReceiptDeclinedLeavesTheSaleAsItWas)
{
    TFwcheck::SetQuestioner([this](const QString& text, bool) {
        m_questions << text;
        return 2;
    });
    TFwcheck w;
    EnterSale(w);
    ModalSteps none;
    w.N4Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where id>3")).toInt(), 0);
    EXPECT_EQ(w.DocAction, QStringLiteral("添加"));
}

// 生成加工检测单 on a draft sale: the inspection names 小王 as processor and
// 小李 as inspector and is audited; the sale's window stays open and its
// audit keeps both.
TEST_F(DerivedFlow, TheInspectionsStaffAreKeptThroughTheSalesAudit)
{
    TFwcheck w;
    EnterSale(w);
    {
        ModalSteps steps;
        steps.On<TFwcheck>([&](TFwcheck* r) {
            EXPECT_EQ(r->DocEntryName, QStringLiteral("加工检测单录入"));
            r->SetHeaderText(QStringLiteral("jgsid"), QStringLiteral("1"));
            r->SetHeaderText(QStringLiteral("jyyid"), QStringLiteral("2"));
            QTest::mouseClick(r->SpeedButton4, Qt::LeftButton);
            if (r->isVisible())
                r->reject();
        });
        w.N5Click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(steps.done());
    }
    EXPECT_EQ(ShownTexts(), QStringList());
    const qint64 sale = w.DocId;
    ASSERT_GT(sale, 3);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.DocAction, QStringLiteral("修改"));
    EXPECT_EQ(Of(sale, "jgsid"), QStringLiteral("1"));
    EXPECT_EQ(Of(sale, "jyyid"), QStringLiteral("2"));
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where djtype='加工检测单'")).toString(), QStringLiteral("true"));

    ModalSteps none;
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownTexts(), QStringList());
    EXPECT_EQ(Of(sale, "ifcheck"), QStringLiteral("true"));
    EXPECT_EQ(Of(sale, "jgsid"), QStringLiteral("1"));
    EXPECT_EQ(Of(sale, "jyyid"), QStringLiteral("2"));
    ExpectBooksHold();
}
