// The net under every posting block: before its commit a block's journal
// balances and its stock moves are those its lines record, or nothing of it
// stays and the reply says so.
#include "postingfixture.h"

namespace {

const QString Retail = QStringLiteral("零售单");
const QString Transfer = QStringLiteral("提现/存现/转帐单");
const QString UnbalancedAudit = QStringLiteral("此单据记帐的借方合计与贷方合计不等，不能审核。");
const QString UnbalancedReversal = QStringLiteral("此单据记帐的借方合计与贷方合计不等，不能反冲。");
const QString StockAudit = QStringLiteral("此单据的库存变动与单据明细不符，不能审核。");

class PostingNet : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_store = AddStore(QStringLiteral("门店"));
        m_goods = AddGoods(QStringLiteral("护理液"), QStringLiteral("/护理产品"), 4);
        m_stock = AddStock(m_store, m_goods, 10, 50);
        m_service = AddGoods(QStringLiteral("验光"), QStringLiteral("/服务项目"));
        m_bank = Insert(QStringLiteral("subject"), { { "name", QStringLiteral("银行存款") }, { "class", QStringLiteral("/资产类") } });
    }
    qint64 CashSale(const QList<Fields>& lines, double total)
    {
        return AddDoc(Retail, { { "chstoreid", m_store }, { "cjmoney", total }, { "sfmoney", total }, { "subjectid", m_cash } }, lines);
    }
    Fields Line(qint64 goods, double number, double je, const Fields& extra = {})
    {
        Fields f { { "goodsid", goods }, { "number", number }, { "je", je }, { "price", je / number }, { "zk", 1 } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            f.insert(it.key(), it.value());
        return f;
    }

    qint64 m_store = 0, m_goods = 0, m_stock = 0, m_service = 0, m_bank = 0;
};

} // namespace

// Documents whose own steps, followed as written, would leave the books out
// of agreement; each refused by the net with nothing moved.
TEST_F(PostingNet, AuditsThatWouldPutTheBooksOutOfAgreementAreRefused)
{
    const QList<RefusedCase> cases {
        // Money moved into one account and out of none.
        { "a transfer between accounts of a total below 0", Transfer,
            AddDoc(Transfer, { { "subjectid", m_cash } }, { { { "subjectid", m_bank }, { "je", -100 } } }), UnbalancedAudit },
        // A service line stored as if 2 had left the store (the draft came
        // from a text that set it): no stock moves for a service.
        { "a line that records stock the sale does not move", Retail,
            CashSale({ Line(m_goods, 1, 10), Line(m_service, 1, 20, { { "cknumber", 2 }, { "ckmoney", 8 } }) }, 30), StockAudit },
    };
    ExpectAuditsRefused(cases);
    ExpectBooksAgree();
}

// A reversal moves back what its audit booked; one that cannot (a subject
// renamed since, so it cannot be found) would delete the journal row and
// leave the subject where the audit put it.
TEST_F(PostingNet, AReversalThatCannotMoveBackWhatItsAuditBookedIsRefused)
{
    const qint64 sale = CashSale({ Line(m_goods, 2, 30) }, 30);
    ASSERT_EQ(Post(Retail, sale), QStringLiteral("true"));
    Exec(QStringLiteral("update subject set name='主营业务成本' where name='销售成本'"));
    const QStringList audited = Snapshot();
    EXPECT_EQ(Post(Retail, sale, ReverseAction), UnbalancedReversal);
    EXPECT_EQ(Snapshot(), audited);
    EXPECT_EQ(Field("maincheck", sale, "ifrollback").toString(), QStringLiteral("false"));

    // With the subject found again it is reversed whole.
    Exec(QStringLiteral("update subject set name='销售成本' where name='主营业务成本'"));
    EXPECT_EQ(Post(Retail, sale, ReverseAction), QStringLiteral("true"));
    ExpectBooksAgree();
}
