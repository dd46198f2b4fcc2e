// A receipt settles at most what remains unsettled of the document it names:
// a sale marked as received and then really paid shows its deal as settled,
// not twice it; a second receipt tops a sale up to its deal and no further;
// each reversal gives back only what its receipt settled. The counterpart's
// balance moves by every receipt's whole amount, and the books hold.
#include "shopwirefixture.h"

namespace {

class SettleCapOverWire : public ShopOverWire {
protected:
    qint64 CreditSale(double amount)
    {
        const qint64 sale = Saved(QStringLiteral("批发单"),
            { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", QString::number(amount) }, { "sfmoney", "0" } },
            { G(1, 1, amount) });
        EXPECT_EQ(Post(QStringLiteral("批发单"), sale), QStringLiteral("true"));
        return sale;
    }
    qint64 Receipt(qint64 sale, double amount)
    {
        const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "1" }, { "ysdjid", QString::number(sale) } }, { M(1, amount) });
        EXPECT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
        return receipt;
    }
};

} // namespace

TEST_F(SettleCapOverWire, AReceiptSettlesAtMostWhatRemainsOfItsDocument)
{
    const qint64 marked = CreditSale(75);
    Exec(Db, QStringLiteral("update maincheck set skje=cjmoney where id=?"), { marked }); // 标记为已收款
    const qint64 paid = Receipt(marked, 75);
    EXPECT_EQ(Of(marked, QStringLiteral("skje")), QStringLiteral("75"));
    EXPECT_EQ(Balance(1), QStringLiteral("0/0"));
    EXPECT_EQ(Faults(), QStringList());
    EXPECT_EQ(Post(QStringLiteral("收款单"), paid, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Of(marked, QStringLiteral("skje")), QStringLiteral("75")) << "the mark stays";
    EXPECT_EQ(Balance(1), QStringLiteral("75/0"));

    const qint64 sale = CreditSale(100);
    Receipt(sale, 60);
    const qint64 second = Receipt(sale, 60);
    EXPECT_EQ(Of(sale, QStringLiteral("skje")), QStringLiteral("100"));
    EXPECT_EQ(Balance(1), QStringLiteral("55/0"));
    EXPECT_EQ(Faults(), QStringList());
    EXPECT_EQ(Post(QStringLiteral("收款单"), second, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Of(sale, QStringLiteral("skje")), QStringLiteral("60"));
    EXPECT_EQ(Balance(1), QStringLiteral("115/0"));
    EXPECT_EQ(Faults(), QStringList());
}

// A money document's amount is what its lines come to, whatever total the
// window sent (one that lagged behind a deleted line, say).
TEST_F(SettleCapOverWire, AMoneyDocumentsAmountIsWhatItsLinesComeTo)
{
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "1" }, { "cjmoney", "50" } }, { M(1, 40) });
    EXPECT_EQ(Of(receipt, QStringLiteral("cjmoney")), QStringLiteral("40"));
    const QString modified = Call(QStringLiteral("writecheckinfo"),
        { QStringLiteral("收款单录入"), QStringLiteral("修改"), QString::number(receipt),
            Text(Header(QStringLiteral("收款单"), { { "customerid", "1" }, { "cjmoney", "60" } })), Text(M(1, 25)) + QStringLiteral("&^&") + Text(M(1, 10)),
            QStringLiteral("false"), QStringLiteral("false") });
    ASSERT_EQ(modified, QString::number(receipt));
    EXPECT_EQ(Of(receipt, QStringLiteral("cjmoney")), QStringLiteral("35"));
    EXPECT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    EXPECT_EQ(Of(receipt, QStringLiteral("cjmoney, sfmoney")), QStringLiteral("35/35"));
    EXPECT_EQ(Faults(), QStringList());
}

// A sale of 300 on credit, two receipts of 200 naming it (the second
// settles 100), reversed in either order: what the sale shows open is what
// the customer owes, less what a standing receipt holds unsettled.
TEST_F(SettleCapOverWire, AReversalLeavesTheSaleWithWhatTheStandingReceiptsSettle)
{
    // The customer's documents as the statement shows them: each standing
    // sale's open part less each standing receipt's unsettled part.
    auto documents = [] {
        return Row(QStringLiteral("select round(total(case when djtype='批发单' then cjmoney-skje else -skje end), 2) from maincheck "
                                  "where customerid=1 and ifcheck='true' and ifrollback='false' and djtype in ('批发单','收款单')"));
    };
    for (const bool firstGoesFirst : { true, false }) {
        SCOPED_TRACE(firstGoesFirst ? "the first receipt reversed first" : "the second receipt reversed first");
        const QString before = Balance(1);
        const qint64 sale = CreditSale(300);
        const qint64 first = Receipt(sale, 200);
        const qint64 second = Receipt(sale, 200);
        ASSERT_EQ(Of(sale, QStringLiteral("skje")), QStringLiteral("300"));
        ASSERT_EQ(Of(second, QStringLiteral("skje")), QStringLiteral("100"));
        const qint64 one = firstGoesFirst ? first : second, other = firstGoesFirst ? second : first;

        ASSERT_EQ(Post(QStringLiteral("收款单"), one, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Of(sale, QStringLiteral("skje")), QStringLiteral("200"));
        EXPECT_EQ(Of(other, QStringLiteral("skje")), QStringLiteral("0"));
        EXPECT_EQ(Balance(1), QStringLiteral("100/0"));
        EXPECT_EQ(documents(), QStringLiteral("100"));
        EXPECT_EQ(Faults(), QStringList());

        ASSERT_EQ(Post(QStringLiteral("收款单"), other, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Of(sale, QStringLiteral("skje")), QStringLiteral("0"));
        EXPECT_EQ(Balance(1), QStringLiteral("300/0"));
        EXPECT_EQ(documents(), QStringLiteral("300"));
        EXPECT_EQ(Faults(), QStringList());
        ASSERT_EQ(Post(QStringLiteral("批发单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
        EXPECT_EQ(Balance(1), before);
        EXPECT_EQ(Faults(), QStringList());
    }
}
