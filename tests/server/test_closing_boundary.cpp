// The period boundary: after a month is closed the posting engine refuses
// documents of that month; after the close is undone they go through again.
// In-process, on the posting engine's own fixture.
#include "financefixture.h"
#include "generation/closing.h"
#include "threadrun.h"

#include <QSemaphore>

namespace {

class ClosingBoundary : public FinanceFixture {
protected:
    // Every subject but "利润": balance less opening value equals its closed
    // months plus its open month.
    qint64 Disagreeing()
    {
        // A subject disagrees when ljmoney differs from qcmoney plus bymoney plus the bymoney of
        // all its submonth rows by more than 1e-6; e.g. opening 100, closed months 30 and 20 and
        // an open month of 10 need ljmoney 160. Zero means no close or audit lost or doubled a
        // movement.
        return Value(QStringLiteral("select count(*) from subject s where s.name<>'利润' and abs(s.ljmoney-s.qcmoney-s.bymoney-"
                                    "coalesce((select sum(m.bymoney) from submonth m where m.subjectid=s.id),0))>1e-6"))
            .toLongLong();
    }
};

TEST_F(ClosingBoundary, AClosedMonthRefusesAuditAndReversalUntilTheCloseIsUndone)
{
    const qint64 audited = AddDoc(QStringLiteral("现金费用单"), { { "rq", QStringLiteral("2024-02-10") } }, { L("房租", 300) });
    ASSERT_EQ(Post(QStringLiteral("现金费用单"), audited), QStringLiteral("true"));
    const qint64 draft = AddDoc(QStringLiteral("现金费用单"), { { "rq", QStringLiteral("2024-02-20") } }, { L("水电费", 50) });
    EXPECT_EQ(Disagreeing(), 0);

    // The close is made on the last day of February, so the next month starts 2024-03-01, the date
    // the refusal below names.
    m_session.SessionDate = QStringLiteral("2024-02-29");
    ASSERT_EQ(yjc(m_session, { QStringLiteral("2024-02") }), QStringLiteral("月结存已完成,从现在开始进入下一个月。"));
    EXPECT_EQ(Disagreeing(), 0);
    // With only the 300 expense audited in February, the closed month's result is -300.
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select m.bymoney from submonth m join subject s on s.id=m.subjectid where s.name='利润'")), -300);

    // Both February documents now lie before the open month's start: the unaudited one and the one
    // to reverse.
    m_session.SessionDate = QStringLiteral("2024-03-05");
    EXPECT_EQ(Post(QStringLiteral("现金费用单"), draft),
        QStringLiteral("本单据的日期小于本月的起始日期，不能进行审核，请调整单据的日期后再审核。本月的起始日期是：2024-03-01"));
    EXPECT_EQ(Post(QStringLiteral("现金费用单"), audited, ReverseAction), QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"));
    EXPECT_EQ(Disagreeing(), 0);

    ASSERT_EQ(fyj(m_session, {}), QStringLiteral("反月结已完成。"));
    EXPECT_EQ(Post(QStringLiteral("现金费用单"), draft), QStringLiteral("true"));
    EXPECT_EQ(Post(QStringLiteral("现金费用单"), audited, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Disagreeing(), 0);
    // The 300 audited and its reversal both land in the reopened month and cancel to 0, while the
    // draft's 50 stays.
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select bymoney from subject where name='房租'")), 0);
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select bymoney from subject where name='水电费'")), 50);
}

TEST_F(ClosingBoundary, UndoOfTheFirstMonthLetsTheNextAuditOpenANewFirstMonth)
{
    // With no closed month behind it, the undo answers with the opening-stage text rather than the
    // plain one.
    ASSERT_EQ(fyj(m_session, {}), QStringLiteral("反月结完成，现在系统进入期初建帐阶段。"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from monthtable")).toLongLong(), 0);
    const qint64 doc = AddDoc(QStringLiteral("现金费用单"), { { "rq", QStringLiteral("2024-03-01") } }, { L("房租", 10) });
    // the set is back in its opening stage: the audit asks first
    ASSERT_NE(Post(QStringLiteral("现金费用单"), doc), QStringLiteral("true"));
    // Given "yes" as the answer, the audit opens a new first month starting on the document's
    // date.
    ASSERT_EQ(Post(QStringLiteral("现金费用单"), doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true"));
    EXPECT_EQ(Value(QStringLiteral("select group_concat(yf||'@'||qsdate) from monthtable")).toString(), QStringLiteral("本月@2024-03-01"));
}

TEST_F(ClosingBoundary, ClosesWhileOtherSessionsAuditLoseNothingAndCountNothingTwice)
{
    constexpr int Sessions = 3;
    constexpr int PerSession = 12;
    // Each session audits its own 12 documents, all dated 2024-03-10, later than any month start
    // the closes below make.
    QList<qint64> docs[Sessions];
    for (int i = 0; i < Sessions; ++i)
        for (int n = 0; n < PerSession; ++n)
            docs[i] << AddDoc(QStringLiteral("现金费用单"), { { "rq", QStringLiteral("2024-03-10") } }, { L("房租", 10) });
    QStringList replies[Sessions];
    QStringList closes;
    // Each worker releases ready once its connection is open and then waits on go; the closing
    // thread takes all three ready before releasing go, so the audits start together with the
    // closes.
    QSemaphore ready, go;
    RunOnThreads(
        Sessions,
        [&](int i) {
            const QString name = QStringLiteral("closing-race-%1").arg(i);
            {
                Session s;
                // One connection name per thread, as a Qt connection is used only on the thread
                // that made it.
                s.db = Open(name);
                s.SessionUser = QStringLiteral("超级用户");
                s.SessionDate = QStringLiteral("2024-03-10");
                ready.release();
                go.acquire();
                for (const qint64 doc : docs[i])
                    replies[i] << PostDocument(s, QStringLiteral("现金费用单"), doc, AuditAction, QString(), s.SessionUser, s.SessionDate);
                s.db.close();
            }
            // Outside the block so the Session and its QSqlDatabase copy are gone before the
            // connection is removed.
            QSqlDatabase::removeDatabase(name);
        },
        [&] {
            ready.acquire(Sessions);
            go.release(Sessions);
            // one close a day: each month starts the day after the last close
            for (int n = 0; n < 4; ++n) {
                // Dates 2024-03-01 to 2024-03-04 and names 第0月 to 第3月: each close needs a date not
                // before the open month's start and a name not used before.
                m_session.SessionDate = QStringLiteral("2024-03-0%1").arg(n + 1);
                closes << yjc(m_session, { QStringLiteral("第%1月").arg(n) });
            }
        });
    for (const QString& c : closes)
        EXPECT_EQ(c, QStringLiteral("月结存已完成,从现在开始进入下一个月。"));
    for (const QStringList& r : replies)
        EXPECT_EQ(r, QStringList(PerSession, QStringLiteral("true")));
    EXPECT_EQ(Disagreeing(), 0);
    const qint64 rent = S(QStringLiteral("房租"));
    // The closed months plus the open month of the expense must hold every audit exactly once: 3 ×
    // 12 × 10 = 360.
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select (select coalesce(sum(bymoney),0) from submonth where subjectid=?)+bymoney from subject where id=?"),
                         { rent, rent }),
        Sessions * PerSession * 10);
    // each closed month's result is that month's movement of the expense
    EXPECT_EQ(Value(QStringLiteral("select count(*) from submonth p join subject ps on ps.id=p.subjectid and ps.name='利润' "
                                   "where abs(p.bymoney+(select m.bymoney from submonth m where m.monthid=p.monthid and m.subjectid=?))>1e-6"),
                  { rent })
                  .toLongLong(),
        0);
}

} // namespace
