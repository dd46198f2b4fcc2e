// Eight sessions making drafts of every placement at once: no number or id
// is given twice and every draft is whole.
#include "generationfixture.h"
#include "threadrun.h"

namespace {

class DraftsAtOnce : public GenerationFixture { };

TEST_F(DraftsAtOnce, EightSessionsNeverShareANumberAndLeaveWholeDrafts)
{
    Goods(1, 4, QStringLiteral("/镜架"), 10, 12);
    Goods(5, 3, QStringLiteral("/镜片"), 5);
    // Stock: three rows below zero, and a stocktaking of 35 gains.
    for (int i = 1; i <= 3; ++i)
        Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber) values (?, 1, ?, -1)"), { i, i });
    Header(500, QStringLiteral("同价调拨单"), QStringLiteral("T1"), QStringLiteral("jhstoreid=2"));
    for (int i = 1; i <= 4; ++i)
        Line(500 + i, 500, i, 1, 0, 10);
    RaiseCounters();
    const QString stocktake = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<35) "
                                             "select 1 as storeid, 11 + i % 7 as goodsid, 1 as pdnumber, 1 as pdmoney, 2 as reallynumber from n");
    const QString purchase = QStringLiteral("select id, 2 as tznumber from goods");

    constexpr int kSessions = 8, kRounds = 6;
    RunOnThreads(kSessions, [&](int) {
        auto client = Connect();
        client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + kDate });
        for (int round = 0; round < kRounds; ++round) {
            EXPECT_NE(client->call(QStringLiteral("makejhdd_main")), QStringLiteral("false"));                              // transaction first
            EXPECT_NE(client->call(QStringLiteral("makeskd_query"), { QStringLiteral("500") }), QStringLiteral("false"));   // number first
            EXPECT_NE(client->call(QStringLiteral("copydj"), { QStringLiteral("500"), QStringLiteral("变价调拨单") }), QStringLiteral("false")); // lookup-only
            EXPECT_NE(client->call(QStringLiteral("makejhd_query"), { purchase, QStringLiteral("库存下限报警") }), QStringLiteral("false")); // chunked passes
            EXPECT_NE(client->call(QStringLiteral("pypk_qdetail"), { stocktake }), QStringLiteral("false"));               // both placements
        }
    });

    const qint64 per = kSessions * kRounds;
    struct Kind {
        const char* djtype;
        qint64 drafts;
        qint64 lines; // of each draft, or -1 for the stocktaking (30 and 5)
    };
    const Kind kinds[] = {
        { "进货订单", per, 3 }, { "收款单", per, 0 }, { "变价调拨单", per, 4 }, { "进货单", 2 * per, -2 }, { "报溢单", 2 * per, -1 },
    };
    qint64 all = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.djtype);
        const QList<Draft> drafts = Drafts(QString::fromUtf8(k.djtype));
        EXPECT_EQ(drafts.size(), k.drafts);
        all += drafts.size();
        qint64 thirty = 0, five = 0, four = 0, three = 0;
        for (const Draft& d : drafts) {
            if (k.lines >= 0) {
                EXPECT_EQ(d.lines, k.lines);
            }
            thirty += d.lines == 30;
            five += d.lines == 5;
            four += d.lines == 4;
            three += d.lines == 3;
        }
        if (k.lines == -1) {
            EXPECT_EQ(thirty, per);
            EXPECT_EQ(five, per);
        }
        if (k.lines == -2) {
            EXPECT_EQ(four, per); // frames
            EXPECT_EQ(three, per); // lenses
        }
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck where rq=?"), { kDate }), all);
    EXPECT_EQ(Count(QStringLiteral("select count(distinct number) from maincheck where rq=?"), { kDate }), all);
    // Every line belongs to a draft, and the id counters stand at the last ids.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where checkid not in (select id from maincheck)")), 0);
    EXPECT_EQ(IdCounter(QStringLiteral("maincheck")).toLongLong(), Count(QStringLiteral("select max(id) from maincheck")));
    EXPECT_EQ(IdCounter(QStringLiteral("detailcheck")).toLongLong(), Count(QStringLiteral("select max(id) from detailcheck")));
    // Numbers taken first by drafts that had no line are used once too:
    // the counter is at or above the count of drafts.
    EXPECT_GE(DocCounter().toLongLong(), all);
}

} // namespace
