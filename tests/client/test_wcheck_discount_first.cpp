// A discount typed before the price stays when the price is typed, in the
// wholesale window as in the retail one: the amount is the discounted figure.
#include "documentfixture.h"

#include <QCoreApplication>

namespace {

class DiscountFirst : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    }
};

} // namespace

TEST_F(DiscountFirst, TheTypedDiscountStaysWhenThePriceIsTypedAfterIt)
{
    for (const char* entry : { "零售单录入", "批发单录入" }) {
        SCOPED_TRACE(entry);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(entry)));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("数量")), QStringLiteral("1"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("折扣")), QStringLiteral("0.85"));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("价格")), QStringLiteral("149.9"));
        QCoreApplication::processEvents();
        EXPECT_EQ(Cell(w.Grid(), 1, Column(w, QStringLiteral("折扣"))), QStringLiteral("0.85"));
        EXPECT_EQ(Cell(w.Grid(), 1, Column(w, QStringLiteral("金额"))), QStringLiteral("127.42"));
        w.DocSaved = true;
        w.close();
    }
}
