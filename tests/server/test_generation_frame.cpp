// The frame of the draft generators over the wire: numbering in both forms
// from an empty systemset and from given counters, the two placements of the
// transaction under a failure forced inside it, drafts in chunks, and source
// texts that do not run or would change something.
#include "generationfixture.h"

namespace {

class DraftFrame : public GenerationFixture {
protected:
    // Three goods short in stock: a purchase order of three lines, made
    // with the transaction first.
    static void NegativeStock()
    {
        Goods(11, 3, QStringLiteral("/镜架"), 10);
        for (int i = 1; i <= 3; ++i)
            Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber) values (?, 1, ?, ?)"), { i, 10 + i, -i });
        RaiseCounters();
    }
    // A same-price transfer of five lines to copy, made with the number first.
    static void Transfer()
    {
        Goods(1, 5, QStringLiteral("/镜架"), 10, 12);
        Header(500, QStringLiteral("同价调拨单"), QStringLiteral("T1"), QStringLiteral("jhstoreid=2, chstoreid=1"));
        for (int i = 1; i <= 5; ++i)
            Line(500 + i, 500, i, i, 0, 10);
        RaiseCounters();
    }
};

TEST_F(DraftFrame, TheCompleteFormFromAnEmptySystemsetCreatesItsCounterRows)
{
    NegativeStock();
    Sql(QStringLiteral("delete from systemset"));
    const QString id = Call(QStringLiteral("makejhdd_main"));
    EXPECT_EQ(id, QStringLiteral("1"));
    EXPECT_EQ(Text(QStringLiteral("select number from maincheck where id=1")), QStringLiteral("000001"));
    struct Row {
        const char* mkey;
        const char* name;
        qint64 id;
        const char* value;
    };
    const Row rows[] = {
        { "标识", "systemset", 1, "5" },
        { "自动编号配置", "单据自动编号当前号码", 2, "1" },
        { "自动编号配置", "单据自动编号前缀", 3, "" },
        { "标识", "maincheck", 4, "1" },
        { "标识", "detailcheck", 5, "3" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Count(QStringLiteral("select id from systemset where mkey=? and name=?"), { QString::fromUtf8(r.mkey), QString::fromUtf8(r.name) }), r.id);
        EXPECT_EQ(Text(QStringLiteral("select f_value from systemset where mkey=? and name=?"), { QString::fromUtf8(r.mkey), QString::fromUtf8(r.name) }),
                  QString::fromUtf8(r.value));
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from systemset")), 5);
    EXPECT_EQ(Count(QStringLiteral("select min(id) from detailcheck where checkid=1")), 1);
}

TEST_F(DraftFrame, TheLookupOnlyFormCreatesNothingAndNumbersFromNought)
{
    Transfer();
    Sql(QStringLiteral("delete from systemset where mkey='自动编号配置'"));
    // The second draft passes over the number the first one holds.
    for (const char* number : { "000000", "000001" }) {
        const QString id = Call(QStringLiteral("copydj"), { QStringLiteral("500"), QStringLiteral("同价调拨单") });
        EXPECT_EQ(Text(QStringLiteral("select number from maincheck where id=?"), { id }), QLatin1String(number));
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from systemset where mkey='自动编号配置'")), 0);
}

TEST_F(DraftFrame, NumbersFollowTheStoredCounterAndPrefixInBothForms)
{
    Transfer();
    NegativeStock();
    struct Case {
        const char* counter;
        const char* prefix;
        const char* method;
        const char* number;
        const char* after;
    };
    const Case cases[] = {
        { "11", "JH", "makejhdd_main", "JH000012", "12" },
        { "999999", "JH", "makejhdd_main", "JH1000000", "1000000" },
        { "0", "", "makejhdd_main", "000001", "1" },
        { "11", "DB", "copydj", "DB000012", "12" },
        { "1234567", "", "copydj", "1234568", "1234568" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter + std::string(" ") + c.method);
        SetDocCounter(QString::fromUtf8(c.counter), QString::fromUtf8(c.prefix));
        const QString method = QString::fromUtf8(c.method);
        const QStringList args = method == QLatin1String("copydj") ? QStringList { QStringLiteral("500"), QStringLiteral("同价调拨单") } : QStringList();
        const QString id = Call(method, args);
        EXPECT_EQ(Text(QStringLiteral("select number from maincheck where id=?"), { id }), QString::fromUtf8(c.number));
        EXPECT_EQ(Text(QStringLiteral("select rq from maincheck where id=?"), { id }), kDate);
        EXPECT_EQ(DocCounter(), QString::fromUtf8(c.after));
    }
}

TEST_F(DraftFrame, ACounterThatIsNoIntegerFailsInsideTheEnvelopeOrFailsTheCall)
{
    Transfer();
    NegativeStock();
    const qint64 headers = Count(QStringLiteral("select count(*) from maincheck"));
    // Transaction first: "false", nothing written.
    SetDocCounter(QStringLiteral("12a"));
    EXPECT_EQ(Call(QStringLiteral("makejhdd_main")), QStringLiteral("false"));
    // Number first: the counter is taken before the envelope, so the call
    // itself fails.
    EXPECT_FALSE(CallError(QStringLiteral("copydj"), { QStringLiteral("500"), QStringLiteral("同价调拨单") }).isEmpty());
    EXPECT_FALSE(CallError(QStringLiteral("makeskd_query"), { QStringLiteral("500") }).isEmpty());
    EXPECT_FALSE(CallError(QStringLiteral("pypk_qdetail"), { QStringLiteral("select 1 as storeid, 11 as goodsid, 1 as pdnumber, 1 as pdmoney, 2 as reallynumber") })
                     .isEmpty());
    EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { QStringLiteral("select 11 as id, 1 as tznumber"), QStringLiteral("库存下限报警") }),
              QStringLiteral("false"));
    EXPECT_EQ(DocCounter(), QStringLiteral("12a"));
    // An empty counter is no integer either.
    SetDocCounter(QString());
    EXPECT_EQ(Call(QStringLiteral("makejhdd_main")), QStringLiteral("false"));
    // An id counter that is no integer: inside the envelope in both
    // placements; the number taken first stays taken.
    SetDocCounter(QStringLiteral("5"));
    Sql(QStringLiteral("update systemset set f_value='x' where mkey='标识' and name='maincheck'"));
    EXPECT_EQ(Call(QStringLiteral("makejhdd_main")), QStringLiteral("false"));
    EXPECT_EQ(DocCounter(), QStringLiteral("5"));
    EXPECT_EQ(Call(QStringLiteral("copydj"), { QStringLiteral("500"), QStringLiteral("同价调拨单") }), QStringLiteral("false"));
    EXPECT_EQ(DocCounter(), QStringLiteral("6"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), headers);
}

TEST_F(DraftFrame, AFailureInsideTheTransactionLeavesOnlyANumberTakenFirst)
{
    Transfer();
    NegativeStock();
    const qint64 lines = Count(QStringLiteral("select count(*) from detailcheck"));
    const QString headerIds = IdCounter(QStringLiteral("maincheck")), lineIds = IdCounter(QStringLiteral("detailcheck"));
    FailLinesFrom(lines + 2); // the third line of a draft fails
    // Transaction first: nothing of the draft and no counter change.
    EXPECT_EQ(Call(QStringLiteral("makejhdd_main")), QStringLiteral("false"));
    EXPECT_EQ(DocCounter(), QStringLiteral("0"));
    // Number first: only the document counter has moved on.
    EXPECT_EQ(Call(QStringLiteral("copydj"), { QStringLiteral("500"), QStringLiteral("同价调拨单") }), QStringLiteral("false"));
    EXPECT_EQ(DocCounter(), QStringLiteral("1"));
    EXPECT_EQ(Call(QStringLiteral("makeskd_query"), { QString() }), QStringLiteral("false")); // an empty id
    EXPECT_EQ(DocCounter(), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck where rq=?"), { kDate }), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck")), lines);
    EXPECT_EQ(IdCounter(QStringLiteral("maincheck")), headerIds);
    EXPECT_EQ(IdCounter(QStringLiteral("detailcheck")), lineIds);
}

TEST_F(DraftFrame, ChunksAtTheirCapsKeepNoHeaderWithoutLines)
{
    struct Case {
        const char* cls;
        int rows;
        QList<qint64> lines;
    };
    const Case cases[] = {
        { "/镜架", 220, { 220 } }, // the header started after the cap goes back
        { "/镜架", 221, { 220, 1 } },
        { "/镜片", 170, { 170 } },
        { "/镜片", 171, { 170, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.rows));
        Sql(QStringLiteral("delete from goods"));
        Sql(QStringLiteral("delete from maincheck"));
        Sql(QStringLiteral("delete from detailcheck"));
        SetDocCounter(QStringLiteral("0"));
        const qint64 ids = IdCounter(QStringLiteral("maincheck")).toLongLong();
        Goods(1, c.rows, QString::fromUtf8(c.cls), 2);
        EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { QStringLiteral("select id, 3 as tznumber from goods order by id"), QStringLiteral("库存下限报警") }),
                  QStringLiteral("系统自动生成的进货单已放入业务草稿中。"));
        const QList<Draft> drafts = Drafts(QStringLiteral("进货单"));
        EXPECT_EQ(LineCounts(drafts), c.lines);
        // The drafts without lines (the other passes, the one after the
        // cap) went back with their numbers and ids.
        EXPECT_EQ(DocCounter().toLongLong(), c.lines.size());
        EXPECT_EQ(IdCounter(QStringLiteral("maincheck")).toLongLong() - ids, c.lines.size());
        for (qsizetype i = 1; i < drafts.size(); ++i)
            EXPECT_EQ(drafts[i].number.toInt(), drafts[i - 1].number.toInt() + 1);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where number=3 and price=2 and je=6")), c.rows);
    }
}

TEST_F(DraftFrame, AFailureInALaterChunkOrPassKeepsTheDraftsCommittedBefore)
{
    Goods(1, 225, QStringLiteral("/镜架"), 2);
    Goods(1001, 2, QStringLiteral("/镜片"), 4);
    FailLinesFrom(223); // the third line of the second frames draft
    EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { QStringLiteral("select id, 1 as xssl from goods order by id"), QStringLiteral("商品销售查询") }),
              QStringLiteral("false"));
    EXPECT_EQ(LineCounts(Drafts(QStringLiteral("进货单"))), QList<qint64> { 220 });
    // The lens pass did not run.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where goodsid>1000")), 0);

    // In the stocktaking: the gain drafts stay when a loss draft fails.
    Sql(QStringLiteral("drop trigger fail_lines"));
    Sql(QStringLiteral("delete from maincheck"));
    Sql(QStringLiteral("delete from detailcheck"));
    for (int i = 1; i <= 40; ++i)
        Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, pdnumber, pdmoney, reallynumber) values (?, 1, ?, 5, 5, 10, ?)"),
            { i, i, i <= 31 ? 6 : 4 });
    FailLinesFrom(31 + 5);
    EXPECT_EQ(Call(QStringLiteral("pypk_qdetail"), { QStringLiteral("select * from storegoods order by id") }), QStringLiteral("false"));
    EXPECT_EQ(LineCounts(Drafts(QStringLiteral("报溢单"))), (QList<qint64> { 30, 1 }));
    EXPECT_TRUE(Drafts(QStringLiteral("报损单")).isEmpty());
}

TEST_F(DraftFrame, ASourceThatDoesNotRunOrIsNoQueryFailsTheCallAndChangesNothing)
{
    Goods(1, 3, QStringLiteral("/镜架"), 2);
    const QString before = DocCounter();
    const QString cases[] = {
        QStringLiteral("select id, tznumber from no_such_table"),
        QStringLiteral("selec id from goods"),
        QStringLiteral("delete from goods"),
        QStringLiteral("update goods set jhprice=0"),
        QStringLiteral("select id, 1 as tznumber from goods; delete from goods"),
        QStringLiteral("with g as (select id from goods) delete from goods where id in (select id from g)"),
        QStringLiteral("/* a comment */ drop table goods"),
        QStringLiteral("begin immediate"),
        QString(),
    };
    for (const QString& sql : cases) {
        SCOPED_TRACE(sql.toStdString());
        for (const char* method : { "makejhd_query", "makedbd_query", "makejhthd_query", "maketjd_query", "pypk_qdetail" }) {
            const QStringList args = QString::fromUtf8(method) == QLatin1String("maketjd_query") || QString::fromUtf8(method) == QLatin1String("pypk_qdetail")
                ? QStringList { sql }
                : QStringList { sql, QStringLiteral("库存下限报警") };
            EXPECT_FALSE(CallError(QString::fromUtf8(method), args).isEmpty()) << method;
        }
        // The order drafts read their source inside the transaction.
        EXPECT_EQ(Call(QStringLiteral("makexsdd_query"), { sql }), QStringLiteral("false"));
        EXPECT_EQ(Call(QStringLiteral("makejhdd_query"), { sql }), QStringLiteral("false"));
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goods where jhprice=2")), 3);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), 0);
    EXPECT_EQ(DocCounter(), before);
    // The session goes on writing afterwards.
    EXPECT_EQ(Call(QStringLiteral("makejhd_query"), { QStringLiteral("select id, 1 as tznumber from goods"), QStringLiteral("库存下限报警") }),
              QStringLiteral("系统自动生成的进货单已放入业务草稿中。"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck")), 3);
}

} // namespace
