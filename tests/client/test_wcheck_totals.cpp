// The totals under a document's lines follow a whole line deleted: a
// receipt of 40 and 10 with its second line deleted shows, stores and books
// 40.
#include "documentfixture.h"
#include "../server/ledgerinvariants.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

class DocumentTotals : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        Exec(QStringLiteral("insert into customer (id, number, name, class, ysmoney, yfmoney) values (3, 'W001', '华东眼镜批发', '/批发客户', 0, 0)"));
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='customer'"));
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    }
    void TearDown() override
    {
        TFwcheck::SetQuestioner({});
        DocumentFixture::TearDown();
    }
};

} // namespace

TEST_F(DocumentTotals, DeletingALineOfAReceiptTakesItOutOfTheTotalAndTheStoredAmount)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("收款单录入")));
    w.SetHeaderText(QStringLiteral("customerid"), QStringLiteral("3"));
    QTableWidget* grid = w.Grid();
    const int code = Column(w, QStringLiteral("科目编号")), amount = Column(w, QStringLiteral("金额"));
    ASSERT_GT(code, 0);
    ASSERT_GT(amount, 0);
    TypeCell(grid, 1, code, QStringLiteral("1001"));
    TypeCell(grid, 1, amount, QStringLiteral("40"));
    TypeCell(grid, 2, code, QStringLiteral("1001"));
    TypeCell(grid, 2, amount, QStringLiteral("10"));
    grid->setCurrentCell(2, amount); // the cursor leaves the second line
    ASSERT_EQ(Cell(grid, 1, Column(w, QStringLiteral("科目全名"))), QStringLiteral("现金")) << ShownTexts().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(w.TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("50"));

    grid->setFocus();
    grid->setCurrentCell(1, amount);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton); // 删除一行, 是
    EXPECT_EQ(Cell(grid, 2, amount), QString());
    EXPECT_EQ(w.TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("40"));

    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); // 审核入帐
    const QString id = One(QStringLiteral("select id from maincheck where djtype='收款单'")).toString();
    ASSERT_FALSE(id.isEmpty()) << ShownTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + id).toString(), QStringLiteral("true"))
        << ShownTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(One(QStringLiteral("select total(je) from detailcheck where checkid=") + id).toDouble(), 40);
    EXPECT_EQ(One(QStringLiteral("select cjmoney from maincheck where id=") + id).toDouble(), 40);
    EXPECT_EQ(One(QStringLiteral("select ysmoney from customer where id=3")).toDouble(), -40);
    // The shop's stock was laid in without its opening books: the subjects,
    // the documents' balance and the counterparts are what this case moves.
    const QStringList faults = books::SubjectFaults(m_business) + books::BalanceFaults(m_business) + books::CounterpartFaults(m_business);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
