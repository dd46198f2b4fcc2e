// Two-decimal documents in the real window against a real server: a line's
// amount is computed from the figures its cells show, so the amount and the
// total the clerk is shown are those stored and booked.
#include "documentfixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class TwoDecimalDocuments : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
        OneFrameShop();
        Exec(S("update goods set lsprice=117 where id=1"));
        Exec(S("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) values (2, 'G002', '护理液B', '瓶', '/护理用品', 10, 30, '是', 0)"));
        Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 10, 100)"));
        Exec(S("update systemset set f_value='2' where mkey='标识' and name in ('goods','storegoods')"));
        Exec(S("update systemset set f_value='true' where mkey='其它配置' and name='单据中的数值保留小数后两位'"));
    }
};

} // namespace

// 1 × 117 and 0.333 × 33.335 typed: the second line shows 0.33 × 33.33, so
// its amount is 11.00 (0.33 × 33.33 = 10.9989, rounded to the cent),
// wherever the cursor leaves it, and the sale is 128.00 on the screen, in
// the tables and in the books.
TEST_F(TwoDecimalDocuments, TheAmountShownIsTheAmountStoredAndBooked)
{
    const struct {
        const char* what;
        bool priceFirst;
    } orders[] = { { "quantity, then price", false }, { "price, then quantity", true } };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        w.SetHeaderText(S("chstoreid"), S("1"));
        const int code = Column(w, S("商品编号")), qty = Column(w, S("数量")), price = Column(w, S("价格")), amount = Column(w, S("金额"));
        TypeCell(w.Grid(), 1, code, S("G001"));
        TypeCell(w.Grid(), 1, qty, S("1"));
        TypeCell(w.Grid(), 2, code, S("G002"));
        if (order.priceFirst) {
            TypeCell(w.Grid(), 2, price, S("33.335"));
            TypeCell(w.Grid(), 2, qty, S("0.333"));
        } else {
            TypeCell(w.Grid(), 2, qty, S("0.333"));
            TypeCell(w.Grid(), 2, price, S("33.335"));
        }
        EXPECT_EQ(Cell(w.Grid(), 2, qty), S("0.33"));
        EXPECT_EQ(Cell(w.Grid(), 2, price), S("33.33"));
        EXPECT_EQ(Cell(w.Grid(), 2, amount), S("11.00"));
        EXPECT_EQ(w.TotalLabel(S("hjmoney"))->text(), S("128.00"));
        // The customer pays what he was told.
        w.SetHeaderText(S("sfmoney"), S("128.00"));

        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); // 审核入帐
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.DocSaved) << ShownTexts().join('\n').toStdString();
        const QString id = QString::number(w.DocId);
        EXPECT_EQ(One(S("select ifcheck from maincheck where id=") + id).toString(), S("true"));
        EXPECT_DOUBLE_EQ(One(S("select je from detailcheck where checkid=%1 and goodsid=2").arg(id)).toDouble(), 11);
        EXPECT_DOUBLE_EQ(One(S("select cjmoney from maincheck where id=") + id).toDouble(), 128);
        // What the sale books as income is what the clerk was shown.
        EXPECT_DOUBLE_EQ(One(S("select total(j.zjmoney) - total(j.jsmoney) from subchange j join subject s on s.id=j.subjectid "
                               "where j.checkid=%1 and s.class like '/收入成果类%'").arg(id)).toDouble(), 128);
        EXPECT_EQ(JournalFaults(), QStringList());
        w.close();
    }
}
