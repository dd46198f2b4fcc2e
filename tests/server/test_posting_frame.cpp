// The posting frame: the checks before any block, the opening stage and its
// end, the chain's dispatch and the header guard.
#include "postingfixture.h"
#include "threadrun.h"

#include <QSemaphore>

namespace {

// The reply to either action while the opening stage lasts and no "yes" was given. It quotes the
// session date as the opening date.
const QString OpeningQuestion = QStringLiteral(
    "本单据审核后，就意味着您已经进入了正轨，当前日期：【2024-03-01】将作为开帐日期，以后单据的日期必须大于开帐日期，是否真的审核？");

class PostingFrame : public PostingFixture {
protected:
    // A purchase of 2 units worth 20, fully paid in cash, into a fresh row.
    qint64 SmallPurchase(const QString& rq = QStringLiteral("2024-03-01"))
    {
        // Created once per test on the first call, so every purchase adds its 2 units to the same
        // stock row.
        if (m_store == 0) {
            m_store = AddStore();
            m_goods = AddGoods(QStringLiteral("镜布"));
            m_stock = AddStock(m_store, m_goods);
            m_supplier = AddCustomer(QStringLiteral("供货商甲"), QStringLiteral("/供货商"));
        }
        return AddDoc(QStringLiteral("进货单"),
            { { "jhstoreid", m_store }, { "customerid", m_supplier }, { "cjmoney", 20 }, { "sfmoney", 20 },
                { "subjectid", m_cash }, { "rq", rq } },
            { { { "goodsid", m_goods }, { "number", 2 }, { "je", 20 }, { "price", 10 } } });
    }
    qint64 m_store = 0, m_goods = 0, m_stock = 0, m_supplier = 0;
};

class OpeningStage : public PostingFrame {
protected:
    // Returns false so the fixture leaves this database inside the opening stage; the tests below
    // expect the stage flag to be true and no month to exist.
    bool openStageOver() const override { return false; }
    qint64 Months() { return Value(QStringLiteral("select count(*) from monthtable")).toLongLong(); }
    QVariant StageValue()
    {
        return Value(QStringLiteral("select f_value from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
    }
};

} // namespace

TEST_F(OpeningStage, AsksForEitherActionThenYesPostsAndOpensTheFirstMonth)
{
    const qint64 doc = SmallPurchase();
    const QStringList before = Snapshot();
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc, AuditAction), OpeningQuestion);
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc, ReverseAction), OpeningQuestion);
    // Neither question changed any table or opened a month.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Months(), 0);

    // With "yes" the document posts, the stage flag turns false, and one month 本月 opens at the
    // session date with no end date.
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 2);
    EXPECT_EQ(StageValue().toString(), QStringLiteral("false"));
    EXPECT_EQ(Months(), 1);
    EXPECT_EQ(Value(QStringLiteral("select yf || '/' || qsdate from monthtable")).toString(), QStringLiteral("本月/2024-03-01"));
    EXPECT_TRUE(Value(QStringLiteral("select zzdate from monthtable")).isNull());

    // Past the stage there is no question any more.
    EXPECT_EQ(Post(QStringLiteral("进货单"), SmallPurchase()), QStringLiteral("true"));
    EXPECT_EQ(Months(), 1);
}

TEST_F(OpeningStage, MissingStageRowIsCreatedWithIdsFromTheCounters)
{
    // With its stage row gone, the posting still asks the question, and on "yes" it creates the
    // row.
    Exec(QStringLiteral("delete from systemset where mkey='期初建帐'"));
    const qint64 lastSetId = Value(QStringLiteral("select f_value from systemset where mkey='标识' and name='systemset'")).toLongLong();
    const qint64 doc = SmallPurchase();
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc), OpeningQuestion);
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true"));
    EXPECT_EQ(StageValue().toString(), QStringLiteral("false"));
    // The new row's id is drawn from the systemset counter, so it lands above the counter's old
    // value.
    EXPECT_GT(Value(QStringLiteral("select id from systemset where mkey='期初建帐'")).toLongLong(), lastSetId);
    // The month's id equals its counter, so the counter was advanced to the id used.
    EXPECT_EQ(Value(QStringLiteral("select id from monthtable")).toLongLong(),
        Value(QStringLiteral("select f_value from systemset where mkey='标识' and name='monthtable'")).toLongLong());
    EXPECT_EQ(Months(), 1);
}

TEST_F(OpeningStage, RefusalDoesNotEndTheStage)
{
    // With no receiving store the block refuses, so the stage flag stays true and no month opens.
    const qint64 doc = AddDoc(QStringLiteral("进货单"), { { "customerid", 1 } }); // no receiving store
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc, AuditAction, QStringLiteral("yes")), QStringLiteral("请录入收货仓库。"));
    EXPECT_EQ(StageValue().toString(), QStringLiteral("true"));
    EXPECT_EQ(Months(), 0);
}

TEST_F(OpeningStage, TwoSessionsConfirmingAtOnceOpenOneMonth)
{
    // Five rounds give the race several chances to show. Each round resets the stage flag and
    // removes the months.
    for (int round = 0; round < 5; ++round) {
        Exec(QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
        Exec(QStringLiteral("delete from monthtable"));
        const qint64 docs[2] = { SmallPurchase(), SmallPurchase() };
        QString replies[2];
        QSemaphore ready, go;
        RunOnThreads(
            2,
            [&](int i) {
                // Each thread opens its own named connection, because a Qt database connection may
                // only be used from the thread that created it.
                const QString name = QStringLiteral("posting-race-%1").arg(Serial());
                {
                    Session s;
                    s.db = Open(name);
                    s.SessionUser = QStringLiteral("超级用户");
                    s.SessionDate = QStringLiteral("2024-03-01");
                    // Each thread reports that it is ready and then waits. The controller releases
                    // both threads only once both are ready, so the two audits start together.
                    ready.release();
                    go.acquire();
                    replies[i] = PostDocument(s, QStringLiteral("进货单"), docs[i], AuditAction, QStringLiteral("yes"),
                        s.SessionUser, s.SessionDate);
                    s.db.close();
                }
                // Removed only after the Session has left scope, so that no QSqlDatabase handle on
                // this connection is still alive.
                QSqlDatabase::removeDatabase(name);
            },
            [&] {
                ready.acquire(2);
                go.release(2);
            });
        EXPECT_EQ(replies[0], QStringLiteral("true"));
        EXPECT_EQ(replies[1], QStringLiteral("true"));
        // Both audits succeed, but only one month opens.
        EXPECT_EQ(Months(), 1) << "round " << round;
        EXPECT_EQ(StageValue().toString(), QStringLiteral("false"));
    }
    // Five rounds of two purchases of 2 units each come to 20.
    EXPECT_EQ(Kc(m_stock), 20);
}

TEST_F(PostingFrame, RefusalsBeforeAnyBlock)
{
    const qint64 draft = SmallPurchase();
    // Dated before the month start of 2024-01-01.
    const qint64 early = SmallPurchase(QStringLiteral("2023-12-31"));
    // A type with no posting block: the audit replies "false" and nothing changes.
    const qint64 order = AddDoc(QStringLiteral("进货订单"), {});
    struct Case {
        const char* what;
        QString type;
        qint64 id;
        QString action;
        QString reply;
    } cases[] = {
        { "no such document, audit", QStringLiteral("进货单"), 9999, AuditAction, QStringLiteral("此单据不存在。") },
        { "no such document, reversal", QStringLiteral("进货单"), 9999, ReverseAction, QStringLiteral("此单据不存在。") },
        { "reversal of a draft", QStringLiteral("进货单"), draft, ReverseAction, QStringLiteral("此单据尚未审核，不能反冲。") },
        { "unknown action", QStringLiteral("进货单"), draft, QStringLiteral("删除"), QStringLiteral("false") },
        { "before the open month", QStringLiteral("进货单"), early, AuditAction,
            QStringLiteral("本单据的日期小于本月的起始日期，不能进行审核，请调整单据的日期后再审核。本月的起始日期是：2024-01-01") },
        { "type without a block", QStringLiteral("进货订单"), order, AuditAction, QStringLiteral("false") },
    };
    // Taken once and compared after every case, so each refusal must leave every table as it found
    // it.
    const QStringList before = Snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(Post(c.type, c.id, c.action), c.reply) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    EXPECT_EQ(Field(QStringLiteral("maincheck"), draft, QStringLiteral("ifcheck")).toString(), QStringLiteral("false"));
    EXPECT_EQ(Field(QStringLiteral("maincheck"), order, QStringLiteral("ifcheck")).toString(), QStringLiteral("false"));
}

TEST_F(PostingFrame, AuditDatedOnTheMonthStartPasses)
{
    // A date equal to the month start is accepted, so the bound includes that day.
    EXPECT_EQ(Post(QStringLiteral("进货单"), SmallPurchase(QStringLiteral("2024-01-01"))), QStringLiteral("true"));
}

TEST_F(PostingFrame, PostingTwiceIsRefusedAndChangesNothing)
{
    const qint64 doc = SmallPurchase();
    ASSERT_EQ(Post(QStringLiteral("进货单"), doc), QStringLiteral("true"));
    QStringList audited = Snapshot();
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc), QStringLiteral("此单据已经审核，请审核别的单据。"));
    EXPECT_EQ(Snapshot(), audited);

    ASSERT_EQ(Post(QStringLiteral("进货单"), doc, ReverseAction), QStringLiteral("true"));
    const QStringList reversed = Snapshot();
    const qint64 headers = Value(QStringLiteral("select count(*) from maincheck")).toLongLong();
    // The repeated reversal fails and writes no second copy, so the header count stays the same.
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc, ReverseAction), FailedReply);
    EXPECT_EQ(Snapshot(), reversed);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from maincheck")).toLongLong(), headers);
}

TEST_F(PostingFrame, ShcheckTakesTheKeyAsText)
{
    m_session.SessionUser = QStringLiteral("超级用户");
    const qint64 doc = SmallPurchase();
    // A key that is not wholly numeric fails the call. The numeric text posts, records the session
    // user as runner and leaves the action in the session.
    EXPECT_EQ(shcheck(m_session, { QStringLiteral("进货单"), QStringLiteral("12x"), AuditAction, QString() }), FailedReply);
    EXPECT_EQ(shcheck(m_session, { QStringLiteral("进货单"), QString::number(doc), AuditAction, QString() }), QStringLiteral("true"));
    EXPECT_EQ(Field(QStringLiteral("maincheck"), doc, QStringLiteral("runner")).toString(), QStringLiteral("超级用户"));
    EXPECT_EQ(m_session.PostingAction, AuditAction);
}

TEST_F(PostingFrame, RefusalLeavesNoTransactionOpen)
{
    const qint64 doc = AddDoc(QStringLiteral("进货单"),
        { { "jhstoreid", AddStore() }, { "customerid", AddCustomer(QStringLiteral("供货商"), QStringLiteral("/供货商")) } });
    EXPECT_EQ(Post(QStringLiteral("进货单"), doc), QStringLiteral("请录入进货的商品。"));
    // A transaction left open would make this fail.
    QSqlQuery q(m_session.db);
    // SQLite refuses BEGIN inside an open transaction, so this succeeds only if the refusal ended
    // its transaction.
    EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE"))) << q.lastError().text().toStdString();
    EXPECT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
}

// The reversal blocks of the purchase and sale families each name their own
// red-letter copy, and each refuses with its own text when the counterpart of
// an unpaid part has gone since the audit.
TEST_F(PostingFrame, ReversalTextsOfEachFamily)
{
    const qint64 store = AddStore();
    const qint64 goods = AddGoods(QStringLiteral("镜布"));
    AddStock(store, goods, 10, 100);
    // Lines of 1 unit for purchases and sales; the return types use -1 unit and -10.
    const Fields line { { "goodsid", goods }, { "number", 1 }, { "je", 10 }, { "price", 10 }, { "zk", 1 } };
    const Fields back { { "goodsid", goods }, { "number", -1 }, { "je", -10 }, { "price", 10 }, { "zk", 1 } };
    struct Case {
        const char* what;
        QString type;
        QString storeColumn;
        QString counterpartClass;
        Fields line;
        QString missingCounterpart;
        QString copyName;
    } cases[] = {
        { "purchase", QStringLiteral("进货单"), QStringLiteral("jhstoreid"), QStringLiteral("/供货商"), line,
            QStringLiteral("此往来客商尚未录入，请先在供货商信息里录入再审核。"), QStringLiteral("进货单") },
        { "purchase return", QStringLiteral("进货退货单"), QStringLiteral("chstoreid"), QStringLiteral("/供货商"), back,
            QStringLiteral("此往来客商尚未录入，请先录入再审核。"), QStringLiteral("进货退货单") },
        { "retail sale", QStringLiteral("零售单"), QStringLiteral("chstoreid"), QStringLiteral("/零售客户"), line,
            QStringLiteral("此往来客商尚未录入，请先录入再反冲。"), QStringLiteral("销售单") },
        { "wholesale sale", QStringLiteral("批发单"), QStringLiteral("chstoreid"), QStringLiteral("/批发客户"), line,
            QStringLiteral("此往来客商尚未录入，请先录入再反冲。"), QStringLiteral("销售单") },
        { "sales return", QStringLiteral("销售退货单"), QStringLiteral("jhstoreid"), QStringLiteral("/零售客户"), back,
            QStringLiteral("此往来客商尚未录入，请先录入再审核。"), QStringLiteral("销售退货单") },
    };
    for (const Case& c : cases) {
        // Two documents on credit with one counterpart each: the first is
        // reversed normally, the second after its counterpart was deleted.
        qint64 docs[2] = {};
        qint64 counterparts[2] = {};
        for (int i = 0; i < 2; ++i) {
            counterparts[i] = AddCustomer(QStringLiteral("往来%1").arg(i), c.counterpartClass);
            // cjmoney 10 with sfmoney 0 puts the whole 10 on credit to the counterpart.
            docs[i] = AddDoc(c.type,
                { { c.storeColumn, store }, { "customerid", counterparts[i] }, { "cjmoney", 10 }, { "sfmoney", 0 },
                    { "rq", QStringLiteral("2024-02-05") } },
                { c.line });
            ASSERT_EQ(Post(c.type, docs[i]), QStringLiteral("true")) << c.what;
        }

        EXPECT_EQ(Post(c.type, docs[0], ReverseAction), QStringLiteral("true")) << c.what;
        // The newest header of this type above docs[1] is the reversal's red-letter copy. Its
        // description names the original's date and the copy's name, which is 销售单 for both the
        // retail and the wholesale sale.
        EXPECT_EQ(Value(QStringLiteral("select description from maincheck where djtype=? and id>? order by id desc"),
                      { c.type, docs[1] })
                      .toString(),
            QStringLiteral("红字反冲【2024-02-05】的【") + c.copyName + QStringLiteral("】"))
            << c.what;

        // The counterpart of the second document is deleted after its audit, so its reversal must
        // be refused with the family's own text, leaving every table and the ifrollback flag
        // unchanged.
        Exec(QStringLiteral("delete from customer where id=?"), { counterparts[1] });
        const QStringList before = Snapshot();
        EXPECT_EQ(Post(c.type, docs[1], ReverseAction), c.missingCounterpart) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
        EXPECT_EQ(Field(QStringLiteral("maincheck"), docs[1], QStringLiteral("ifrollback")).toString(), QStringLiteral("false"))
            << c.what;
    }
}
