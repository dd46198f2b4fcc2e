// A stored-value card pays at most what remains of a retail sale, in the
// real sale window against a real server: a spend above it is refused before
// the card is touched, and the deal amount stays as it was.
#include "cardcounterfixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

class CardSpendLimitInWindow : public CardCounterFixture {
protected:
    QLineEdit* Deal(TFwcheck& w) { return qobject_cast<QLineEdit*>(FieldControl(w, S("cjmoney"))); }
    // 刷卡消费 of amount from C001, by mouse; answers the boxes it showed.
    QStringList SpendFromCard(TFwcheck& w, const QString& amount)
    {
        m_captured->shown.clear();
        CardCounterFixture::SpendFromCard(w, amount, QString::number(Balance() - amount.toDouble()));
        return ShownTexts();
    }
};

QString Refused(const char* amount, const char* remaining)
{
    return S("消费金额【%1】大于此单尚未支付的金额【%2】，不能进行此次消费。").arg(S(amount), S(remaining));
}

} // namespace

// A sale of the frame at 277.20: the card may pay what remains of the deal,
// the lines' total or the figure the clerk typed, less what cards paid
// already; one cent more is refused, the card keeps its balance and the deal
// amount its figure.
TEST_F(CardSpendLimitInWindow, ASpendAboveWhatRemainsToBePaidIsRefused)
{
    const struct {
        const char* what;
        const char* typed;      // the deal amount the clerk typed first; empty: none
        const char* paidBefore; // spent from the card before; empty: nothing
        const char* spend;
        const char* remaining;
        const char* cash = "";     // 实收金额 typed before the spend; empty: none
        const char* dealAfter = "0"; // the deal amount the spend of what remains leaves
    } cases[] = {
        { "above the lines' total", "", "", "277.21", "277.2" },
        { "above the figure the clerk typed", "200", "", "250", "200" },
        { "after a spend of the whole sale", "", "277.2", "1", "0" },
        { "after a part paid from the card", "", "100", "177.3", "177.2" },
        // What the save takes: never more than the lines, nor than the cash
        // typed already leaves to pay.
        { "a deal typed above the lines' total", "300", "", "277.21", "277.2", "", "22.8" },
        { "a deal paid in cash already", "80", "", "50", "0", "80" },
        { "the lines paid in part in cash", "", "", "177.3", "177.2", "100", "100" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(S("update card set ljmoney=300"));
        Exec(S("delete from cardinout"));
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("G001"));
        ASSERT_EQ(w.TotalLabel(S("hjmoney"))->text(), S("277.20"));
        QLineEdit* deal = Deal(w);
        ASSERT_TRUE(deal);
        if (*c.typed) {
            deal->setFocus(Qt::TabFocusReason);
            deal->selectAll();
            QTest::keyClicks(deal, S(c.typed));
            w.Grid()->setFocus();
            QCoreApplication::processEvents();
        }
        if (*c.cash) {
            auto* cash = qobject_cast<QLineEdit*>(FieldControl(w, S("sfmoney")));
            ASSERT_TRUE(cash);
            cash->setFocus(Qt::TabFocusReason);
            cash->selectAll();
            QTest::keyClicks(cash, S(c.cash));
            w.Grid()->setFocus();
            QCoreApplication::processEvents();
        }
        if (*c.paidBefore)
            ASSERT_EQ(SpendFromCard(w, S(c.paidBefore)).size(), 1); // the spend's report
        const QString figure = deal->text();
        const double balance = Balance();

        EXPECT_EQ(SpendFromCard(w, S(c.spend)), QStringList { Refused(c.spend, c.remaining) });
        EXPECT_EQ(Balance(), balance) << "the card was not touched";
        EXPECT_EQ(deal->text(), figure);

        // What remains, to the cent, the card may pay.
        const QStringList paid = SpendFromCard(w, S(c.remaining));
        if (QString::fromUtf8(c.remaining) != S("0")) {
            ASSERT_EQ(paid.size(), 1);
            EXPECT_TRUE(paid.first().startsWith(S("此储值卡已消费：【") + S(c.remaining))) << paid.first().toStdString();
            EXPECT_EQ(deal->text().toDouble(), S(c.dealAfter).toDouble()) << deal->text().toStdString();
        }
        w.close();
    }
}

// What remains is the deal the clerk typed, or the lines' total, less what
// cards paid: a deal paid in full takes no further spend, and the deal
// amount a spend leaves is the figure itself, with no binary residue.
TEST_F(CardSpendLimitInWindow, ADealPaidInFullTakesNoFurtherSpendAndLeavesNoResidue)
{
    const struct {
        const char* what;
        const char* typed;    // the deal amount the clerk typed; empty: none
        const char* paid;     // spent from the card first
        const char* left;     // the deal amount it leaves
        const char* further;  // a further spend, refused
        const char* remaining;
    } cases[] = {
        { "a typed deal paid in full", "200", "200", "0", "77.2", "0" },
        { "the lines' total paid but for a dime", "", "277.1", "0.1", "0.11", "0.1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(S("update card set ljmoney=300"));
        Exec(S("delete from cardinout"));
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, S("商品编号")), S("G001"));
        QLineEdit* deal = Deal(w);
        ASSERT_TRUE(deal);
        if (*c.typed) {
            deal->setFocus(Qt::TabFocusReason);
            deal->selectAll();
            QTest::keyClicks(deal, S(c.typed));
            w.Grid()->setFocus();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(SpendFromCard(w, S(c.paid)).size(), 1);
        EXPECT_EQ(deal->text(), S(c.left));
        const double balance = Balance();
        EXPECT_EQ(SpendFromCard(w, S(c.further)), QStringList { Refused(c.further, c.remaining) });
        EXPECT_EQ(Balance(), balance) << "the card was not touched";
        EXPECT_EQ(deal->text(), S(c.left));
        w.close();
    }
}
