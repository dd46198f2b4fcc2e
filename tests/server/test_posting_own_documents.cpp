// The documents the server makes with a move of its own go through the
// posting frame as a clerk's documents do: the booking of a card top-up and
// a change of a customer's points, made inside their caller's whole
// transaction, are refused on a day before the open month in the words of
// any audit, and booked on a day of it with the books agreeing.
#include "postingfixture.h"

#include "writers/cardtopup.h"
#include "records/wholetransaction.h"
#include "posting/points.h"

namespace {

class OwnDocumentPosting : public PostingFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PostingFixture::SetUp());
        m_customer = AddCustomer(QStringLiteral("零售客户甲"), QStringLiteral("/零售客户"));
        Exec(QStringLiteral("update customer set jf=40 where id=?"), { m_customer });
    }

    struct Move {
        const char* what;
        // Makes the document inside the caller's whole transaction; answers
        // posting's reply.
        std::function<QString(Session&)> make;
    };
    QList<Move> Moves() const
    {
        const qint64 cash = m_cash;
        const qint64 customer = m_customer;
        return {
            { "card top-up",
                [cash](Session& s) {
                    QString refusal;
                    const qint64 doc = CardTopUp::Book(s, cash, 200, QStringLiteral("C1"), &refusal);
                    return doc > 0 ? QStringLiteral("true") : refusal;
                } },
            { "points change", [customer](Session& s) { return AdjustPoints(s, customer, -40, QStringLiteral("积分清零")); } },
        };
    }
    qint64 Audited() { return Value(QStringLiteral("select count(*) from maincheck where ifcheck='true'")).toLongLong(); }

    qint64 m_customer = 0;
};

} // namespace

TEST_F(OwnDocumentPosting, BeforeTheOpenMonthRefusedInTheWordsOfAnyAuditOnADayOfItBooked)
{
    // A clerk's document dated before the month's start, for its words.
    m_session.SessionDate = QStringLiteral("2023-12-20");
    const qint64 expense = Value(QStringLiteral("select id from subject where class='/费用成本类' order by id limit 1")).toLongLong();
    const qint64 draft = AddDoc(QStringLiteral("现金费用单"), { { "rq", m_session.SessionDate } }, { { { "subjectid", expense }, { "je", 10 } } });
    const QString refusal = Post(QStringLiteral("现金费用单"), draft);
    ASSERT_EQ(refusal, QStringLiteral("本单据的日期小于本月的起始日期，不能进行审核，请调整单据的日期后再审核。本月的起始日期是：2024-01-01"));

    const QStringList before = Snapshot();
    for (const Move& m : Moves()) {
        SCOPED_TRACE(m.what);
        {
            WholeTransaction whole(m_session.db);
            EXPECT_EQ(m.make(m_session), refusal);
        } // the caller rolls back on the refusal
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Audited(), 0);
    }

    m_session.SessionDate = QStringLiteral("2024-03-01");
    for (const Move& m : Moves()) {
        SCOPED_TRACE(m.what);
        WholeTransaction whole(m_session.db);
        ASSERT_EQ(m.make(m_session), QStringLiteral("true"));
        whole.Commit();
    }
    EXPECT_EQ(Audited(), 2);
    EXPECT_EQ(Ljmoney(QStringLiteral("现金")), 200);
    EXPECT_EQ(Ljmoney(CardTopUp::IncomeSubject), 200);
    EXPECT_EQ(Number(QStringLiteral("select jf from customer where id=?"), { m_customer }), 0);
    EXPECT_EQ(Value(QStringLiteral("select runner || '/' || rq || '/' || jfchange from maincheck where djtype='积分调整'")).toString(),
        QStringLiteral("超级用户/2024-03-01/-40.0"));
    ExpectBooksAgree();
}

// Outside a whole transaction nothing is booked: the block's commit would
// stand while the caller's move could still roll back.
TEST_F(OwnDocumentPosting, OutsideAWholeTransactionNothingIsBooked)
{
    for (const Move& m : Moves()) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(m.make(m_session), FailedReply);
    }
    EXPECT_EQ(Audited(), 0);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from subchange")).toLongLong(), 0);
    EXPECT_EQ(Number(QStringLiteral("select jf from customer where id=?"), { m_customer }), 40);
}
