// The documents the server makes with a move of its own — the other-income
// document of a card top-up taken outside any document, the adjustment of
// a points reset — are audited by posting as a clerk's documents are. On a
// day before the open month a reset is refused in the words of any audit (a
// top-up is refused before anything moves by the card's own check, in its
// words) and nothing of the move stays; on a day of the open month both are
// booked and the books hold. In the opening stage they book as before,
// without the question of the first audit and without ending the stage.
#include "shopwirefixture.h"

namespace {

class OwnDocuments : public ShopOverWire {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShopOverWire::SetUp());
        Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney) values (1, 'C1', 5, 0)"));
        Exec(Db, QStringLiteral("update customer set qcjf=10, jf=40 where id=5"));
    }

    // What a refused move must leave as it was: the books, the card, the
    // customer's points and the documents.
    static QStringList State()
    {
        return Books()
            + QStringList { Row(QStringLiteral("select ljmoney from card where id=1")),
                  Row(QStringLiteral("select qcjf, jf from customer where id=5")),
                  Row(QStringLiteral("select count(*) from maincheck")), Row(QStringLiteral("select count(*) from cardinout")) };
    }

    struct Move {
        const char* what;
        const char* method;
        const char* argument;
        // Refused on a day before the open month by the card's own check
        // (else by the audit of its document).
        const char* ownRefusal;
    };
    static const QList<Move>& Moves()
    {
        static const QList<Move> moves {
            { "card top-up", "cardinout", "充值|C1|200|储值卡充值。",
                "当前日期小于本月的起始日期，不能进行储值卡充值，请调整当前日期后再操作。本月的起始日期是：2024-03-01" },
            { "points reset", "resetpoints", "where customer.id=5", nullptr },
        };
        return moves;
    }
};

} // namespace

TEST_F(OwnDocuments, DatedBeforeTheOpenMonthTheyAreRefusedAsAnyDocumentAndBookedInIt)
{
    // The open month begins on 2024-03-01; a clerk still working on
    // 2024-02-20 is in the closed month.
    Exec(Db, QStringLiteral("update monthtable set qsdate='2024-03-01' where yf='本月'"));
    auto late = LoggedIn(kTestUser, QStringLiteral("2024-02-20"));
    const QString cash = Row(QStringLiteral("select id from subject where name='现金'"));
    const QString income = Row(QStringLiteral("select id from subject where class='/收入成果类' order by id limit 1"));
    ASSERT_FALSE(income.isEmpty());
    const QString draft = DocumentWireFixture::Save(*late, QStringLiteral("其它收入单"),
        { { "rq", "2024-02-20" }, { "cjmoney", "200" }, { "sfmoney", "200" }, { "subjectid", cash } }, { M(income.toInt(), 200) });
    ASSERT_GT(draft.toLongLong(), 0) << draft.toStdString();
    const QString refusal = late->call(QStringLiteral("shcheck"), { QStringLiteral("其它收入单"), draft, QStringLiteral("审核"), QStringLiteral("yes") });
    ASSERT_EQ(refusal, QStringLiteral("本单据的日期小于本月的起始日期，不能进行审核，请调整单据的日期后再审核。本月的起始日期是：2024-03-01"));

    const QStringList before = State();
    for (const Move& m : Moves()) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(late->call(QString::fromUtf8(m.method), { QString::fromUtf8(m.argument) }),
            m.ownRefusal ? QString::fromUtf8(m.ownRefusal) : refusal);
        EXPECT_EQ(State(), before);
    }

    // On the open month's first day both are booked.
    auto onTime = LoggedIn(kTestUser, QStringLiteral("2024-03-01"));
    for (const Move& m : Moves()) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(onTime->call(QString::fromUtf8(m.method), { QString::fromUtf8(m.argument) }), QStringLiteral("true"));
    }
    EXPECT_EQ(Row(QStringLiteral("select ljmoney from card where id=1")), QStringLiteral("200"));
    EXPECT_EQ(Row(QStringLiteral("select m.djtype, m.rq, m.ifcheck from cardinout c join maincheck m on m.id=c.checkid")),
        QStringLiteral("其它收入单/2024-03-01/true"));
    EXPECT_EQ(Row(QStringLiteral("select qcjf, jf from customer where id=5")), QStringLiteral("0/0"));
    EXPECT_EQ(Row(QStringLiteral("select rq, jfchange, ifcheck, ifrollback from maincheck where djtype='积分调整'")),
        QStringLiteral("2024-03-01/-40/true/false"));
    EXPECT_EQ(Row(QStringLiteral("select ljmoney from subject where name='现金'")), QStringLiteral("200"));
    EXPECT_EQ(Faults(), QStringList());
}

TEST_F(OwnDocuments, InTheOpeningStageTheyBookWithoutEndingIt)
{
    Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
    Exec(Db, QStringLiteral("delete from monthtable"));
    for (const Move& m : Moves()) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(Call(QString::fromUtf8(m.method), { QString::fromUtf8(m.argument) }), QStringLiteral("true"));
    }
    EXPECT_EQ(Row(QStringLiteral("select f_value from systemset where mkey='期初建帐'")), QStringLiteral("true"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from monthtable")), QStringLiteral("0"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck where ifcheck='true'")), QStringLiteral("2"));
    EXPECT_EQ(Row(QStringLiteral("select ljmoney from card where id=1")), QStringLiteral("200"));
    EXPECT_EQ(Row(QStringLiteral("select qcjf, jf from customer where id=5")), QStringLiteral("0/0"));
    EXPECT_EQ(Faults(), QStringList());
}
