// A sale window with a card spend whose link to the server is lost: Esc can
// not give the spend back itself, the clerk is told the server does, and the
// server does as the connection ends, so nobody puts the card right twice.
#include "cardcounterfixture.h"
#include "localrows.h"

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

class CardLinkLost : public CardCounterFixture {};

} // namespace

TEST_F(CardLinkLost, TheClerkIsToldTheServerGivesTheSpendBackAndItDoes)
{
    Exec(S("update goods set lsprice=100 where id=1"));
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, S("零售单录入")));
    TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("G001")); // a sale of 100 the card pays part of
    SpendFromCard(w, S("25"), S("275"));
    ASSERT_EQ(Balance(), 275);

    m_module->SocketConnection1.close(); // the network is gone
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); // 放弃退出
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ShownTexts(), QStringList { S("此单未保存，卡号为：【C001】的储值卡消费的【25】未能退回此卡：与应用服务器的连接已断开，"
                                            "应用服务器会在此连接结束时把它退回此卡，请不要手工更正此卡的余额。") });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Balance() == 300; }, 10000)) << Balance();
    EXPECT_EQ(LocalRows(m_business, S("select zjmoney, jsmoney, description from cardinout order by id")),
              (QStringList { S("0|25|储值卡消费。"), S("25|0|连接结束时此单未保存，退回此单的储值卡消费：【25】。") }));
}
