// The money of a card top-up taken outside any document is booked with the
// card's move: an audited other-income document debits the account the clerk
// names (cash unless he names a bank account) and credits the top-up income;
// its reversal gives the money back and takes it off the card. A sale paid
// partly by card books the card's part as a discount, so the card's money
// counts once; cash equals the till after any mix.
#include "shopwirefixture.h"
#include "cardtext.h"

namespace {

class CardTopUpOverWire : public ShopOverWire {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShopOverWire::SetUp());
        Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney) values (1, 'C1', 5, 0), (2, 'C2', 5, 0)"));
        Exec(Db, QStringLiteral("insert into subject (id, number, name, class) values (90, '1101', '工行', '/资产类/银行存款合计')"));
        Exec(Db, QStringLiteral("update systemset set f_value='90' where mkey='标识' and name='subject'"));
    }
    static QString Card(int id) { return Row(QStringLiteral("select ljmoney from card where id=?"), { id }); }
    static QString Subject(const QString& name) { return Row(QStringLiteral("select ljmoney from subject where name=?"), { name }); }
    QString TopUp(const QString& text) { return Call(QStringLiteral("cardinout"), { text }); }
    // The other-income document that booked the card's last top-up.
    static qint64 LastTopUpDocument(int card)
    {
        return Row(QStringLiteral("select checkid from cardinout where cardid=? and zjmoney>0 order by id desc limit 1"), { card }).toLongLong();
    }
};

} // namespace

TEST_F(CardTopUpOverWire, TheMoneyOfATopUpIsBookedWithItAndCashEqualsTheTill)
{
    // 500 in cash onto C1: the card and the cash both hold it.
    ASSERT_EQ(TopUp(QStringLiteral("充值|C1|500|储值卡充值。")), QStringLiteral("true"));
    EXPECT_EQ(Card(1), QStringLiteral("500"));
    EXPECT_EQ(Subject(QStringLiteral("现金")), QStringLiteral("500"));
    EXPECT_EQ(Subject(QStringLiteral("储值卡充值收入")), QStringLiteral("500"));
    const qint64 first = LastTopUpDocument(1);
    ASSERT_GT(first, 0);
    EXPECT_EQ(Of(first, QStringLiteral("djtype, ifcheck, ifrollback, sfmoney")), QStringLiteral("其它收入单/true/false/500"));
    EXPECT_EQ(Journal(first), QStringLiteral("储值卡充值收入/500/0 现金/500/0"));
    EXPECT_EQ(Faults(), QStringList());

    // A sale of 920 paid 400 from the card and 520 in cash: the till has
    // taken 1020 in all, and so has the cash.
    const qint64 mark = -7;
    ASSERT_EQ(Call(QStringLiteral("cardinout"), { CardText::Join(QStringLiteral("消费"), QStringLiteral("C1"), QStringLiteral("400"),
                                                  QStringLiteral("储值卡消费。"), mark) }),
        QStringLiteral("true"));
    const qint64 sale = Saved(QStringLiteral("零售单"),
        { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "520" }, { "sfmoney", "520" }, { "subjectid", "1" },
            { CardText::HeaderMarkItem, QString::number(mark) } },
        { G(1, 2, 460) });
    ASSERT_EQ(Post(QStringLiteral("零售单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Card(1), QStringLiteral("100"));
    EXPECT_EQ(Subject(QStringLiteral("现金")), QStringLiteral("1020"));
    EXPECT_EQ(Faults(), QStringList());

    // 300 onto C2 into the bank, then given back: the bank and the card are
    // where they were; a top-up the card has spent cannot be given back.
    ASSERT_EQ(TopUp(QStringLiteral("account=工行|充值|C2|300|")), QStringLiteral("true"));
    EXPECT_EQ(Subject(QStringLiteral("工行")), QStringLiteral("300"));
    EXPECT_EQ(Subject(QStringLiteral("现金")), QStringLiteral("1020"));
    const qint64 second = LastTopUpDocument(2);
    EXPECT_EQ(Journal(second), QStringLiteral("储值卡充值收入/300/0 工行/300/0"));
    EXPECT_EQ(Post(QStringLiteral("其它收入单"), second, QStringLiteral("反冲")),
        QStringLiteral("true|卡号为：【C2】的储值卡已扣回此单充值的：【300】，扣回后此卡的余额为：【0】。"));
    EXPECT_EQ(Card(2), QStringLiteral("0"));
    EXPECT_EQ(Subject(QStringLiteral("工行")), QStringLiteral("0"));
    EXPECT_EQ(Subject(QStringLiteral("储值卡充值收入")), QStringLiteral("500"));
    EXPECT_EQ(Post(QStringLiteral("其它收入单"), first, QStringLiteral("反冲")),
        QStringLiteral("卡号为：【C1】的储值卡余额不足以扣回此单充值的【500】，不能反冲。"));
    EXPECT_EQ(Subject(QStringLiteral("现金")), QStringLiteral("1020"));
    EXPECT_EQ(Faults(), QStringList());

    // An account that takes no money is refused and nothing moves.
    const QStringList before = Books();
    EXPECT_EQ(TopUp(QStringLiteral("account=房租|充值|C2|10|")), QStringLiteral("收款帐户【房租】不存在，请选择现金或银行存款帐户。"));
    EXPECT_EQ(Card(2), QStringLiteral("0"));
    EXPECT_EQ(Books(), before);
}

// A card spend on a sale its cash paid already is refused at the save: the
// customer would pay the card's part twice.
TEST_F(CardTopUpOverWire, ASpendOnADealPaidInCashIsRefusedAtTheSave)
{
    ASSERT_EQ(TopUp(QStringLiteral("充值|C1|100|")), QStringLiteral("true"));
    const qint64 mark = -9;
    ASSERT_EQ(Call(QStringLiteral("cardinout"), { CardText::Join(QStringLiteral("消费"), QStringLiteral("C1"), QStringLiteral("50"),
                                                  QStringLiteral("储值卡消费。"), mark) }),
        QStringLiteral("true"));
    const qint64 documents = Row(QStringLiteral("select count(*) from maincheck")).toLongLong();
    // Lines of 300, a deal of 80 paid 80 in cash, the card's 50 taken off the deal.
    EXPECT_EQ(Save(QStringLiteral("零售单"),
                  { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "30" }, { "sfmoney", "80" }, { "subjectid", "1" },
                      { CardText::HeaderMarkItem, QString::number(mark) } },
                  { G(1, 10, 30) }),
        QStringLiteral("此单储值卡抵扣的金额【50】大于此单尚未支付的金额【0】。"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck")).toLongLong(), documents);
    // Paid 30 in cash, the card's 50 is what it takes.
    const qint64 sale = Saved(QStringLiteral("零售单"),
        { { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", "30" }, { "sfmoney", "30" }, { "subjectid", "1" },
            { CardText::HeaderMarkItem, QString::number(mark) } },
        { G(1, 10, 8) });
    ASSERT_EQ(Post(QStringLiteral("零售单"), sale), QStringLiteral("true"));
    EXPECT_EQ(Subject(QStringLiteral("现金")), QStringLiteral("130"));
    EXPECT_EQ(Faults(), QStringList());
}
