// A document of a month that is closed is not reversed: the window says so
// at once, with what to do, instead of asking twice and then refusing.
#include "documentfixture.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

class ClosedMonthReversal : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        TFwcheck::SetQuestioner([this](const QString& text, bool) {
            m_questions << text;
            return 1;
        });
    }
    QStringList m_questions;
};

} // namespace

TEST_F(ClosedMonthReversal, TheWindowSaysTheMonthIsClosedBeforeAskingAnything)
{
    // An audited sale of 2024-03-01 (the reversal is refused before the
    // server is asked, so its postings are not needed here).
    const qint64 id = 77;
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid, cjmoney, sfmoney, runner) "
                        "values (77, 'LS77', '零售单', '2024-03-01', 'true', 'false', 1, 150, 150, '超级用户')"));
    Exec(QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, zk, je) values (77, 77, 1, 1, 150, 1, 150)"));
    Exec(QStringLiteral("update systemset set f_value='77' where mkey='标识' and name in ('maincheck','detailcheck')"));
    // The month of 2024-03-01 closed: the open month begins the day after.
    Exec(QStringLiteral("delete from monthtable"));
    Exec(QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (1, '2024-03', '2024-02-01', '2024-03-01'), (2, '本月', '2024-03-02', '')"));
    m_questions.clear();
    m_captured->shown.clear();
    TFwcheck view;
    view.DocEntryName = QStringLiteral("录入");
    view.DocAction = QStringLiteral("查看");
    view.DocId = id;
    view.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(view.SpeedButton9, Qt::LeftButton); // 红字反冲
    QCoreApplication::processEvents();
    EXPECT_EQ(m_questions, QStringList());
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。本单据所在的月份已经月结存（本月从2024-03-02开始），确需反冲时，请先反月结。") });
    EXPECT_EQ(One(QStringLiteral("select ifrollback from maincheck where id=%1").arg(id)).toString(), QStringLiteral("false"));
    EXPECT_EQ(JournalFaults(), QStringList());
}
