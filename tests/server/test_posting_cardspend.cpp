// The reversal of a retail sale paid partly from stored-value cards: each
// card gets back what the document's recorded moves took, in the reversal's
// own transaction, and the reply says so; a sale saved before moves were
// recorded says what its note names and was not given back.
#include "postingfixture.h"

namespace {

const QString Retail = QStringLiteral("零售单");

class CardSpendReversal : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_store = AddStore(QStringLiteral("门店"));
        m_goods = AddGoods(QStringLiteral("镜架"), QStringLiteral("/镜架"), 60);
        m_stock = AddStock(m_store, m_goods, 10, 600);
        m_c001 = Insert(QStringLiteral("card"), { { "number", QStringLiteral("C001") }, { "ljmoney", 200 } });
        m_c002 = Insert(QStringLiteral("card"), { { "number", QStringLiteral("C002") }, { "ljmoney", 50 } });
    }
    // An audited cash sale of 277.2 whose deal amount the cards lowered by
    // spent; note is its description.
    qint64 AuditedSale(double spent, const QString& note = QString())
    {
        const double deal = 277.2 - spent;
        const qint64 doc = AddDoc(Retail,
            { { "number", QStringLiteral("S%1").arg(++m_sales) }, { "chstoreid", m_store }, { "cjmoney", deal }, { "sfmoney", deal },
                { "subjectid", m_cash }, { "description", note } },
            { { { "goodsid", m_goods }, { "number", 1 }, { "price", deal }, { "je", deal }, { "zk", 1 } } });
        EXPECT_EQ(Post(Retail, doc), QStringLiteral("true"));
        return doc;
    }
    // A spend the server recorded for a document (or a mark, or none).
    void Spend(qint64 card, double amount, const QVariant& checkid)
    {
        Insert(QStringLiteral("cardinout"),
            { { "cardid", card }, { "rq", QStringLiteral("2024-03-01") }, { "runner", QStringLiteral("超级用户") }, { "jsmoney", amount },
                { "zjmoney", 0 }, { "description", QStringLiteral("储值卡消费。") }, { "checkid", checkid } });
    }
    double Balance(qint64 card) { return Field(QStringLiteral("card"), card, QStringLiteral("ljmoney")).toDouble(); }
    QString Journal(qint64 card)
    {
        QStringList rows;
        QSqlQuery q = Run(QStringLiteral("select zjmoney, jsmoney, ifnull(checkid, 'null'), rq, runner, description from cardinout "
                                         "where cardid=? order by id"),
            { card });
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4/%5/%6")
                        .arg(q.value(0).toDouble())
                        .arg(q.value(1).toDouble())
                        .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return rows.join(QLatin1Char(' '));
    }

    qint64 m_store = 0, m_goods = 0, m_stock = 0, m_c001 = 0, m_c002 = 0;
    int m_sales = 0;
};

const QString kNote100 = QStringLiteral("此单客户用卡号为：【C001】的储值卡抵扣了：【100】。");

} // namespace

TEST_F(CardSpendReversal, EachCardGetsBackWhatTheDocumentsMovesTookAndTheReplySaysSo)
{
    const qint64 doc = AuditedSale(130.5, kNote100);
    Spend(m_c001, 100, doc);
    Spend(m_c002, 20.5, doc);
    Spend(m_c002, 10, doc);
    Spend(m_c001, 7, -77);     // a window's move whose document was never saved
    Spend(m_c001, 3, QVariant()); // a move of no document
    ASSERT_EQ(Balance(m_c001), 200);

    EXPECT_EQ(Post(Retail, doc, ReverseAction),
        QStringLiteral("true|卡号为：【C001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。\n"
                       "卡号为：【C002】的储值卡已退回此单抵扣的：【30.5】，退回后此卡的余额为：【80.5】。"));
    EXPECT_EQ(Balance(m_c001), 300);
    EXPECT_EQ(Balance(m_c002), 80.5);
    EXPECT_EQ(Journal(m_c001), QStringLiteral("0/100/%1/2024-03-01/超级用户/储值卡消费。 0/7/-77/2024-03-01/超级用户/储值卡消费。 "
                                              "0/3/null/2024-03-01/超级用户/储值卡消费。 "
                                              "100/0/%1/2024-03-01/超级用户/红字反冲零售单【S1】，退回此单的储值卡消费：【100】。")
                                   .arg(doc));
    EXPECT_EQ(Field(QStringLiteral("maincheck"), doc, QStringLiteral("ifrollback")).toString(), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 10);
    // The document's moves now come to nothing.
    EXPECT_EQ(Number(QStringLiteral("select total(jsmoney)-total(zjmoney) from cardinout where checkid=?"), { doc }), 0);
}

// The record decides, not the note, which a clerk may edit; a sale without
// card moves answers as it always did.
TEST_F(CardSpendReversal, TheRecordDecidesNotTheNote)
{
    const struct {
        const char* what;
        double recorded;
        QString note;
        QString reply;
        double c001;
    } cases[] = {
        { "a note edited to another amount", 100, QStringLiteral("此单客户用卡号为：【C001】的储值卡抵扣了：【150】。"),
            QStringLiteral("true|卡号为：【C001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。"), 300 },
        { "a sale that used no card", 0, QString(), QStringLiteral("true"), 200 },
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("update card set ljmoney=200 where id=?"), { m_c001 });
        const qint64 doc = AuditedSale(c.recorded, c.note);
        if (c.recorded != 0)
            Spend(m_c001, c.recorded, doc);
        EXPECT_EQ(Post(Retail, doc, ReverseAction), c.reply) << c.what;
        EXPECT_EQ(Balance(m_c001), c.c001) << c.what;
    }
}

// A sale saved before card moves were recorded: the note is all there is;
// what it names is said and given back to no card. Also in a set whose card
// journal has not learnt to name documents yet.
TEST_F(CardSpendReversal, ASaleSavedBeforeTheRecordSaysWhatItsNoteNamesAndGivesNothing)
{
    const QString reply = QStringLiteral("true|此单保存时还不记录储值卡消费，备注中卡号为：【C001】的储值卡抵扣的【100】没有退回此卡，"
                                         "请核对后手工更正此卡的余额。");
    const qint64 doc = AuditedSale(100, QStringLiteral("会员。") + kNote100);
    Spend(m_c001, 100, QVariant());
    EXPECT_EQ(Post(Retail, doc, ReverseAction), reply);
    EXPECT_EQ(Balance(m_c001), 200);
    EXPECT_EQ(Field(QStringLiteral("maincheck"), doc, QStringLiteral("ifrollback")).toString(), QStringLiteral("true"));

    Exec(QStringLiteral("drop index cardinout_checkid"));
    Exec(QStringLiteral("alter table cardinout drop column checkid"));
    const qint64 older = AuditedSale(100, kNote100);
    EXPECT_EQ(Post(Retail, older, ReverseAction), reply);
    EXPECT_EQ(Balance(m_c001), 200);
}

TEST_F(CardSpendReversal, ACardDeletedMeanwhileIsNamedAndTheRestReversed)
{
    const qint64 doc = AuditedSale(120, kNote100);
    Spend(m_c001, 100, doc);
    Spend(m_c002, 20, doc);
    Exec(QStringLiteral("delete from card where id=?"), { m_c001 });
    EXPECT_EQ(Post(Retail, doc, ReverseAction),
        QStringLiteral("true|此单用储值卡抵扣的【100】未能退回：此储值卡已被删除。\n"
                       "卡号为：【C002】的储值卡已退回此单抵扣的：【20】，退回后此卡的余额为：【70】。"));
    EXPECT_EQ(Balance(m_c002), 70);
}

// The card comes back in the reversal's transaction: a reversal that fails
// after it leaves the card as it was.
TEST_F(CardSpendReversal, AFailedReversalGivesNothingBack)
{
    const qint64 doc = AuditedSale(100, kNote100);
    Spend(m_c001, 100, doc);
    const QString journal = Journal(m_c001);
    Exec(QStringLiteral("create trigger no_red_copy before insert on maincheck begin select raise(abort, 'refused'); end"));
    EXPECT_EQ(Post(Retail, doc, ReverseAction), FailedReply);
    EXPECT_EQ(Balance(m_c001), 200);
    EXPECT_EQ(Journal(m_c001), journal);
    EXPECT_EQ(Field(QStringLiteral("maincheck"), doc, QStringLiteral("ifrollback")).toString(), QStringLiteral("false"));
    Exec(QStringLiteral("drop trigger no_red_copy"));
    EXPECT_TRUE(Post(Retail, doc, ReverseAction).startsWith(QStringLiteral("true|")));
    EXPECT_EQ(Balance(m_c001), 300);
}

// Other income that topped a card up, reversed: the card gives the top-up
// back in the reversal's transaction, and the reply says so; a card that has
// spent it since refuses the reversal, and nothing moves.
TEST_F(CardSpendReversal, TheReversalOfATopUpTakesItBackUnlessTheCardHasSpentIt)
{
    const QString income = QStringLiteral("其它收入单");
    const qint64 interest = Insert(QStringLiteral("subject"), { { "name", QStringLiteral("充值收入") }, { "class", QStringLiteral("/收入成果类") } });
    const qint64 customer = AddCustomer(QStringLiteral("王丽"), QStringLiteral("/零售客户"));
    auto toppedUp = [&](const char* number, qint64 card, double amount) {
        const qint64 doc = AddDoc(income,
            { { "number", QString::fromUtf8(number) }, { "customerid", customer }, { "sfmoney", amount }, { "subjectid", m_cash } },
            { { { "subjectid", interest }, { "je", amount } } });
        EXPECT_EQ(Post(income, doc), QStringLiteral("true"));
        Insert(QStringLiteral("cardinout"),
            { { "cardid", card }, { "rq", QStringLiteral("2024-03-01") }, { "runner", QStringLiteral("超级用户") }, { "zjmoney", amount },
                { "jsmoney", 0 }, { "description", QStringLiteral("储值卡充值。") }, { "checkid", doc } });
        return doc;
    };
    const qint64 doc = toppedUp("QT1", m_c001, 50); // C001 holds 200 after it
    EXPECT_EQ(Post(income, doc, ReverseAction),
        QStringLiteral("true|卡号为：【C001】的储值卡已扣回此单充值的：【50】，扣回后此卡的余额为：【150】。"));
    EXPECT_EQ(Balance(m_c001), 150);
    EXPECT_EQ(Journal(m_c001), QStringLiteral("50/0/%1/2024-03-01/超级用户/储值卡充值。 0/50/%1/%2/%3/红字反冲其它收入单【QT1】，扣回此单的储值卡充值：【50】。")
                                   .arg(doc)
                                   .arg(Value(QStringLiteral("select rq from cardinout order by id desc limit 1")).toString(),
                                       Value(QStringLiteral("select runner from cardinout order by id desc limit 1")).toString()));

    const qint64 spent = toppedUp("QT2", m_c002, 80); // C002 holds 50: 30 of the 80 spent since
    const QStringList books = Snapshot();
    EXPECT_EQ(Post(income, spent, ReverseAction), QStringLiteral("卡号为：【C002】的储值卡余额不足以扣回此单充值的【80】，不能反冲。"));
    EXPECT_EQ(Balance(m_c002), 50);
    EXPECT_EQ(Field(QStringLiteral("maincheck"), spent, QStringLiteral("ifrollback")).toString(), QStringLiteral("false"));
    EXPECT_EQ(Snapshot(), books) << "nothing moved";
}

// The buyer's amount spent counts what his cards paid with what he paid in
// cash: 618 of goods paid in full are 618 spent however they were paid (what
// he owes counts when a receipt takes it), and the reversal takes back
// exactly what the audit counted.
TEST_F(CardSpendReversal, TheBuyersAmountSpentCountsTheCardsPartAndTheReversalTakesItBack)
{
    const qint64 buyer = AddCustomer(QStringLiteral("李明"), QStringLiteral("/零售客户"), { { "xfmoney", 100 } });
    const struct {
        const char* what;
        double card, cash, spent;
    } cases[] = {
        { "card and cash", 300, 318, 618 },
        { "card and the rest owed", 300, 0, 300 },
        { "cash only", 0, 618, 618 },
    };
    for (const auto& c : cases) {
        const double deal = 618 - c.card;
        const qint64 doc = AddDoc(Retail,
            { { "number", QStringLiteral("S%1").arg(++m_sales) }, { "chstoreid", m_store }, { "customerid", buyer }, { "cjmoney", deal },
                { "sfmoney", c.cash }, { "subjectid", m_cash } },
            { { { "goodsid", m_goods }, { "number", 1 }, { "price", 618 }, { "je", 618 }, { "zk", 1 } } });
        if (c.card != 0)
            Spend(m_c001, c.card, doc);
        ASSERT_EQ(Post(Retail, doc), QStringLiteral("true")) << c.what;
        EXPECT_EQ(Field(QStringLiteral("customer"), buyer, QStringLiteral("xfmoney")).toDouble(), 100 + c.spent) << c.what;
        EXPECT_EQ(Field(QStringLiteral("customer"), buyer, QStringLiteral("gmcs")).toDouble(), 1) << c.what;
        ExpectBooksAgree();
        EXPECT_TRUE(Post(Retail, doc, ReverseAction).startsWith(QStringLiteral("true"))) << c.what;
        EXPECT_EQ(Field(QStringLiteral("customer"), buyer, QStringLiteral("xfmoney")).toDouble(), 100) << c.what;
        EXPECT_EQ(Field(QStringLiteral("customer"), buyer, QStringLiteral("gmcs")).toDouble(), 0) << c.what;
        ExpectBooksAgree();
    }
}
