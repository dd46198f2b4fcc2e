// A sale that gives a new customer a member card another customer holds is
// refused with the holder named.
#include "choosershop.h"
#include "documentfixture.h"

#include <QPushButton>

TEST_F(DocumentFixture, AMemberCardHeldAlreadyIsRefusedNamingItsHolder)
{
    choosershop::MakeShop([this](const QString& sql) { Exec(sql); });
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    w.SetHeaderText(QStringLiteral("khlb"), QStringLiteral("/零售客户"));
    w.SetHeaderText(QStringLiteral("hykh"), QStringLiteral("K001"));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("已存在会员卡号为【K001】的客户：张三（编号C0001）。") });
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where id>3")).toInt(), 0);
}
