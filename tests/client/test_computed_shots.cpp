// Pictures of the computed reports as a clerk sees them at 1024x768: the
// stock movement table with its two status bars and the sales
// distribution over three stores; written where PQ_SHOTS says.
#include "computedfixture.h"

#include <QStatusBar>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ComputedShots : public ComputedFixture {
protected:
    // Resizing to 1024x768 and processing pending events lets the window lay itself out before it
    // is grabbed. A null or undrawn image fails the test, and the image is saved under the given
    // name.
    void Shot(TFquery& w, const char* name)
    {
        w.resize(1024, 768);
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, S(name));
    }
};

TEST_F(ComputedShots, StockMovementAndSalesDistribution)
{
    // Collects every message box the reports pop up; the end of the test expects none.
    Captured boxes;
    Post(S("进货单"), { { "jhstoreid", 1 }, { "customerid", 2 } }, { Line(1, 3, 50), Line(2, 10, 18) });
    Post(S("零售单"), { { "chstoreid", 1 }, { "subjectid", m_cash } }, { Line(1, 2, 150), Line(2, 4, 80) });
    // Three sales in three stores, with store 3 being 总店二部, give the distribution its store
    // columns.
    Post(S("零售单"), { { "chstoreid", 2 }, { "subjectid", m_cash } }, { Line(2, 1, 80) });
    Post(S("零售单"), { { "chstoreid", 3 }, { "subjectid", m_cash } }, { Line(1, 1, 150) });
    Post(S("同价调拨单"), { { "chstoreid", 1 }, { "jhstoreid", 2 } }, { Line(1, 2, 60) });

    TFquery move;
    move.ReportName = S("进销存变动表");
    move.show();
    Type(move, "起始日期", QStringLiteral("2024-01-01"));
    move.SpeedButton1Click();
    EXPECT_TRUE(move.StatusBar2->isVisible());
    // One row each for goods 1 and 2, the two goods posted above.
    EXPECT_EQ(Rows(move), 2);
    Shot(move, "computed-stock-movement.png");
    move.close();

    TFquery spread;
    spread.ReportName = S("商品销售分布查询");
    spread.show();
    Type(spread, "起始日期", QStringLiteral("2024-01-01"));
    spread.SpeedButton1Click();
    // A column index above 0 means the 总店二部 column exists.
    EXPECT_GT(ColumnOf(spread, S("总店二部")), 0);
    Shot(spread, "computed-sales-distribution.png");
    spread.close();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

} // namespace
