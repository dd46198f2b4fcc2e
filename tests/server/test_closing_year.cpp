// Year-end closing, system rebuild and the purge of settled retail customers
// over the protocol.
#include "closingfixture.h"

namespace {

const QString YearClosed = QStringLiteral("年结存完成，现在系统进入期初建帐阶段。");
const QString Rebuilt = QStringLiteral("系统重建完成，系统现在进入期初建帐阶段。");
// Tables a year-end close empties; monthtable is listed but holds the new first month afterwards,
// so it is skipped both when filling and when checking.
const QStringList YearEmptied = { QStringLiteral("monthtable"), QStringLiteral("submonth"), QStringLiteral("subchange"),
    QStringLiteral("detailcheck"), QStringLiteral("maincheck"), QStringLiteral("timebook"), QStringLiteral("noteinout"),
    QStringLiteral("news"), QStringLiteral("cardinout") };

class ClosingYear : public ClosingFixture {
protected:
    // A year of business: balances apart from the opening values, stock,
    // customers, borrowed goods, a card and a row in every history table.
    static void YearOfBusiness()
    {
        FirstMonth();
        // The three numbers go to qcmoney, ljmoney and bymoney, as the checks below read them
        // back: 现金 opens at 500 and ends the year at 900.
        SetSubject(QStringLiteral("现金"), 500, 900, 40);
        SetSubject(QStringLiteral("库存商品"), 1000, 700, -10);
        SetSubject(QStringLiteral("应付款"), 300, 250, -50);
        SetSubject(QStringLiteral("销售收入"), 0, 1200, 100);
        SetSubject(QStringLiteral("销售成本"), 0, 800, 60);
        SetSubject(QStringLiteral("利润"), 0, 12, 3);
        SetSubject(QStringLiteral("期初资本"), 1200, 1200, 0);
        // One stock row whose current 7 / 70 differs from its opening 10 / 100, so the year-end
        // close and the rebuild move it in opposite directions.
        Sql(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, qckcnumber, qckcmoney) values (1, 1, 1, 7, 70, 10, 100)"));
        Sql(QStringLiteral("insert into customer (id, number, name, class, ysmoney, yfmoney, xfmoney, jf, qcysmoney, qcyfmoney, qcxfmoney, qcjf) "
                           "values (1, 'C1', '甲', '/批发客户', 80, 5, 300, 12, 20, 1, 100, 2)"));
        Sql(QStringLiteral("insert into goodsinout (id, customerid, goodsid, jjnumber, jjmoney, jcnumber, jcmoney, qcjjnumber, qcjjmoney, qcjcnumber, qcjcmoney) "
                           "values (1, 1, 1, 2, 20, 3, 30, 1, 10, 1, 10)"));
        Sql(QStringLiteral("insert into card (id, number, name, ljmoney, qcmoney) values (1, 'K1', '卡', 66, 100)"));
        // A bare row with id 1 in each history table other than monthtable, enough to see it
        // emptied.
        for (const QString& table : YearEmptied)
            if (table != QLatin1String("monthtable"))
                Sql(QStringLiteral("insert into %1 (id) values (1)").arg(table));
    }
    static QString Row(const QString& sql) { return Text(sql); }
};

TEST_F(ClosingYear, YearEndTurnsBalancesIntoOpeningValuesAndEmptiesTheHistory)
{
    YearOfBusiness();
    ASSERT_EQ(Call(QStringLiteral("njc")), YearClosed);

    // ljmoney becomes the new opening value and the month's movement is cleared.
    EXPECT_EQ(Row(QStringLiteral("select qcmoney||'/'||ljmoney||'/'||bymoney from subject where name='现金'")), QStringLiteral("900.0/900.0/0.0"));
    EXPECT_EQ(Row(QStringLiteral("select qcmoney||'/'||ljmoney||'/'||bymoney from subject where name='应付款'")), QStringLiteral("250.0/250.0/0.0"));
    // Income, expense and profit subjects start the new year at zero in all three columns.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from subject where (name='利润' or class like '%/收入成果类%' or class like '%/费用成本类%') "
                                   "and (qcmoney<>0 or ljmoney<>0 or bymoney<>0)")),
        0);
    // assets 900 + 700 less liabilities 250
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("期初资本"), QStringLiteral("qcmoney")), 1350);
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("期初资本"), QStringLiteral("ljmoney")), 1350);
    // Opening stock, customer balances, borrowed goods and the card all take their current values.
    EXPECT_EQ(Row(QStringLiteral("select qckcnumber||'/'||qckcmoney||'/'||kcnumber||'/'||kcmoney from storegoods")), QStringLiteral("7.0/70.0/7.0/70.0"));
    EXPECT_EQ(Row(QStringLiteral("select qcysmoney||'/'||qcyfmoney||'/'||qcxfmoney||'/'||qcjf from customer")), QStringLiteral("80.0/5.0/300.0/12.0"));
    EXPECT_EQ(Row(QStringLiteral("select qcjjnumber||'/'||qcjjmoney||'/'||qcjcnumber||'/'||qcjcmoney from goodsinout")), QStringLiteral("2.0/20.0/3.0/30.0"));
    EXPECT_EQ(Row(QStringLiteral("select qcmoney||'/'||ljmoney from card")), QStringLiteral("66.0/66.0"));
    for (const QString& table : YearEmptied) {
        if (table != QLatin1String("monthtable"))
            EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(table)), 0) << table.toStdString();
    }
    // The new year's first month starts the day after the closing day.
    EXPECT_EQ(Row(QStringLiteral("select yf||'/'||qsdate from monthtable")), QStringLiteral("本月/2024-03-02"));
    EXPECT_EQ(StageRows(), 0);
    ExpectBooksAgree();
}

struct CapitalCase {
    const char* name;
    bool liabilities;
    bool assets;
    double capital;
};

TEST_F(ClosingYear, OpeningCapitalIsAssetsLessLiabilities)
{
    // The cases run in order on one set: "no liabilities" deletes the liability subjects, and
    // "neither" then deletes the assets too, with the liabilities already gone. 1600 is 900 + 700;
    // with neither there is nothing to count.
    const CapitalCase cases[] = {
        { "both", true, true, 1350 },
        { "no liabilities", false, true, 1600 },
        { "neither", false, false, 0 },
    };
    for (const CapitalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // YearOfBusiness inserts rows with fixed ids, so they are deleted first; the history
        // tables are already empty after the previous njc.
        Sql(QStringLiteral("delete from monthtable"));
        Sql(QStringLiteral("delete from storegoods"));
        Sql(QStringLiteral("delete from customer"));
        Sql(QStringLiteral("delete from goodsinout"));
        Sql(QStringLiteral("delete from card"));
        YearOfBusiness();
        if (!c.liabilities)
            Sql(QStringLiteral("delete from subject where class like '%/负债类%'"));
        if (!c.assets)
            Sql(QStringLiteral("delete from subject where class like '%/资产类%'"));
        ASSERT_EQ(Call(QStringLiteral("njc")), YearClosed);
        EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("期初资本"), QStringLiteral("qcmoney")), c.capital);
    }
}

TEST_F(ClosingYear, AnEquitySubjectOfTheShopsOwnKeepsItsBalanceAndTheBooksStillBalance)
{
    // The owner invested 10000 more, booked to an equity subject of the shop's own.
    Sql(QStringLiteral("delete from monthtable"));
    Sql(QStringLiteral("delete from storegoods"));
    Sql(QStringLiteral("delete from customer"));
    Sql(QStringLiteral("delete from goodsinout"));
    Sql(QStringLiteral("delete from card"));
    YearOfBusiness();
    // Assets are now 10900 + 700 = 11600; less 250 of liabilities and the new 10000 of equity, the
    // capital stays 1350.
    Sql(QStringLiteral("insert into subject (id, number, name, class, qcmoney, ljmoney, bymoney) values (900, '3090', '追加投资', '/所有者权益类', 0, 10000, 10000)"));
    Sql(QStringLiteral("update subject set ljmoney=ljmoney+10000 where name='现金'"));
    ASSERT_EQ(Call(QStringLiteral("njc")), YearClosed);
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("追加投资"), QStringLiteral("qcmoney")), 10000);
    EXPECT_DOUBLE_EQ(SubjectValue(QStringLiteral("期初资本"), QStringLiteral("qcmoney")), 1350);
    // assets less liabilities less equity: nothing left over in the new year
    EXPECT_NEAR(One(kDb, QStringLiteral("select coalesce(sum(case when class like '/资产类%' then ljmoney else -ljmoney end),0) from subject "
                                        "where class like '/资产类%' or class like '/负债类%' or class like '/所有者权益类%'"))
                    .toDouble(),
        0, 1e-6);
}

struct RebuildCase {
    const char* argument;
    bool clears;
};

TEST_F(ClosingYear, RebuildReturnsToTheOpeningValuesAndClearsThemOnlyOnTrue)
{
    // Only the exact lower-case "true" clears; "TRUE", "yes" and the empty string rebuild without
    // clearing.
    const RebuildCase cases[] = { { "false", false }, { "TRUE", false }, { "yes", false }, { "", false }, { "true", true } };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.argument);
        // noteinout and cardinout are deleted here too, since the rebuild keeps them and
        // YearOfBusiness inserts id 1 again.
        for (const char* table : { "monthtable", "storegoods", "customer", "goodsinout", "card", "noteinout", "cardinout" })
            Sql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        YearOfBusiness();
        ASSERT_EQ(Call(QStringLiteral("xtcj"), { QString::fromUtf8(c.argument) }), Rebuilt);
        const QString opening = c.clears ? QStringLiteral("0.0") : QString();
        if (c.clears) {
            // Clearing zeroes every current and opening value of subjects, stock, customers and
            // borrowed goods.
            EXPECT_EQ(Count(QStringLiteral("select count(*) from subject where qcmoney<>0 or ljmoney<>0 or bymoney<>0")), 0);
            EXPECT_EQ(Row(QStringLiteral("select kcnumber||'/'||kcmoney||'/'||qckcnumber||'/'||qckcmoney from storegoods")), QStringLiteral("0.0/0.0/0.0/0.0"));
            EXPECT_EQ(Count(QStringLiteral("select count(*) from customer where ysmoney<>0 or qcysmoney<>0 or yfmoney<>0 or qcyfmoney<>0 or xfmoney<>0 or qcxfmoney<>0 or jf<>0 or qcjf<>0")), 0);
            EXPECT_EQ(Count(QStringLiteral("select count(*) from goodsinout where jjnumber<>0 or jjmoney<>0 or jcnumber<>0 or jcmoney<>0 "
                                           "or qcjjnumber<>0 or qcjjmoney<>0 or qcjcnumber<>0 or qcjcmoney<>0")), 0);
        } else {
            // Without clearing, current values go back to the opening ones: 现金 500, stock 10 /
            // 100, customer 20 / 1 / 100 / 2, borrowed goods 1 / 10 / 1 / 10.
            EXPECT_EQ(Row(QStringLiteral("select qcmoney||'/'||ljmoney||'/'||bymoney from subject where name='现金'")), QStringLiteral("500.0/500.0/0.0"));
            EXPECT_EQ(Row(QStringLiteral("select qcmoney||'/'||ljmoney from subject where name='期初资本'")), QStringLiteral("1200.0/1200.0"));
            EXPECT_EQ(Count(QStringLiteral("select count(*) from subject where (name='利润' or class like '%/收入成果类%' or class like '%/费用成本类%') "
                                           "and (qcmoney<>0 or ljmoney<>0 or bymoney<>0)")),
                0);
            EXPECT_EQ(Row(QStringLiteral("select kcnumber||'/'||kcmoney from storegoods")), QStringLiteral("10.0/100.0"));
            EXPECT_EQ(Row(QStringLiteral("select ysmoney||'/'||yfmoney||'/'||xfmoney||'/'||jf from customer")), QStringLiteral("20.0/1.0/100.0/2.0"));
            EXPECT_EQ(Row(QStringLiteral("select jjnumber||'/'||jjmoney||'/'||jcnumber||'/'||jcmoney from goodsinout")), QStringLiteral("1.0/10.0/1.0/10.0"));
        }
        // cards and the SMS log stay
        EXPECT_EQ(Row(QStringLiteral("select qcmoney||'/'||ljmoney from card")), QStringLiteral("100.0/66.0"));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from noteinout")), 1);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from cardinout")), 1);
        for (const char* table : { "monthtable", "submonth", "subchange", "detailcheck", "maincheck", "timebook", "news" })
            EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
        EXPECT_EQ(StageRows(), 0);
    }
}

TEST_F(ClosingYear, AFailureInTheMiddleLeavesEveryTableAsItWas)
{
    const struct {
        const char* method;
        const char* trigger;
    } cases[] = {
        { "njc", "before delete on news" },
        { "njc", "before update on card" },
        { "xtcj", "before update on goodsinout" },
        { "xtcj", "before delete on news" },
    };
    // The set is filled once; every case fails, so the next case starts from the same tables.
    YearOfBusiness();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + std::string(" ") + c.trigger);
        Sql(QStringLiteral("create trigger forced %1 begin select raise(abort, 'forced failure'); end").arg(QLatin1String(c.trigger)));
        const QStringList before = Snapshot();
        const QString method = QString::fromUtf8(c.method);
        // xtcj gets "true" so it takes its clearing path; njc takes no argument.
        EXPECT_EQ(Call(method, method == QLatin1String("xtcj") ? QStringList { QStringLiteral("true") } : QStringList {}), QStringLiteral("false"));
        EXPECT_EQ(Snapshot(), before);
        // The stage row stays as FirstMonth left it: the failed method must not move the set to
        // its opening stage.
        EXPECT_EQ(StageRows(), 1);
        Sql(QStringLiteral("drop trigger forced"));
    }
}

struct PurgeCase {
    qint64 id;
    const char* cls;
    double ysmoney;
    double yfmoney;
    bool deleted;
};

TEST_F(ClosingYear, PurgeDeletesSettledRetailCustomersWithTheirRows)
{
    // Deleted: class /零售客户 or below it with ysmoney and yfmoney both exactly 0; a balance of 0.001
    // or -1, or another class, keeps the customer. The reply stays "true" even though customers
    // were kept, none of them for dealings with the shop.
    const PurgeCase cases[] = {
        { 1, "/零售客户", 0, 0, true },
        { 2, "/零售客户", 0, 0, true }, // neighbour of a deleted one
        { 3, "/零售客户", 0.001, 0, false },
        { 4, "/零售客户", 0, -1, false },
        { 5, "/零售客户/会员", 0, 0, true },
        { 6, "/批发客户", 0, 0, false },
        { 7, "/供货商", 0, 0, false },
        { 8, "/零售客户", 0, 0, true },
        { 9, "/零售客户x", 3, 0, false },
    };
    for (const PurgeCase& c : cases) {
        Sql(QStringLiteral("insert into customer (id, number, name, class, ysmoney, yfmoney) values (?, ?, ?, ?, ?, ?)"),
            { c.id, QStringLiteral("C%1").arg(c.id), QStringLiteral("客户%1").arg(c.id), QString::fromUtf8(c.cls), c.ysmoney, c.yfmoney });
        // Each customer gets one child row per table carrying its id, so a wrong delete shows as a
        // count off by one.
        for (const char* table : { "customerbl", "customerbz", "customergoods" })
            Sql(QStringLiteral("insert into %1 (id, customerid) values (?, ?)").arg(QLatin1String(table)), { c.id, c.id });
    }
    EXPECT_EQ(Call(QStringLiteral("khclear")), QStringLiteral("true"));
    for (const PurgeCase& c : cases) {
        SCOPED_TRACE(c.id);
        const qint64 expected = c.deleted ? 0 : 1;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from customer where id=?"), { c.id }), expected);
        for (const char* table : { "customerbl", "customerbz", "customergoods" })
            EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where customerid=?").arg(QLatin1String(table)), { c.id }), expected) << table;
    }
}

// A settled retail customer that the shop still deals with stays, with
// its prescription history: lent goods, a card, points, a document or a
// draft (also as the introducer); the reply counts what stayed and why.
TEST_F(ClosingYear, PurgeKeepsCustomersTheShopStillDealsWithAndSaysWhy)
{
    const struct {
        qint64 id;
        const char* holds; // a statement that ties the customer ?1 to the shop, or nullptr
    } cases[] = {
        { 1, "insert into goodsinout (id, customerid, goodsid, jcnumber, jcmoney) values (1, ?, 1, 2, 60)" },
        { 2, "insert into goodsinout (id, customerid, goodsid, jjnumber, jjmoney) values (2, ?, 1, 1, 30)" },
        { 3, "insert into card (id, number, customerid, ljmoney) values (1, '8001', ?, 300)" },
        { 4, "insert into maincheck (id, djtype, rq, ifcheck, ifrollback, customerid) values (1, '零售单', '2024-02-01', 'false', 'false', ?)" },
        { 5, "insert into maincheck (id, djtype, rq, ifcheck, ifrollback, customerid) values (2, '零售单', '2024-02-01', 'true', 'false', ?)" },
        { 6, "insert into maincheck (id, djtype, rq, ifcheck, ifrollback, customerid, jsrid) values (3, '零售单', '2024-02-01', 'true', 'false', 0, ?)" },
        { 7, "update customer set jf=12.5 where id=?" },
        { 8, nullptr },
        { 9, "insert into goodsinout (id, customerid, goodsid, jcnumber, jcmoney) values (3, ?, 1, 0, 0)" }, // all given back
    };
    for (const auto& c : cases) {
        Sql(QStringLiteral("insert into customer (id, number, name, class) values (?, ?, ?, '/零售客户')"),
            { c.id, QStringLiteral("C%1").arg(c.id), QStringLiteral("客户%1").arg(c.id) });
        Sql(QStringLiteral("insert into customerbl (id, customerid) values (?, ?)"), { c.id, c.id });
        if (c.holds)
            Sql(QString::fromUtf8(c.holds), { c.id });
    }
    // Kept: 1 and 2 for lent or borrowed goods, 3 for a card, 7 for points, 4, 5 and 6 for a
    // draft, an audited document and the introducer field. Cleared: 8 with nothing and 9 whose
    // goods were all given back, 2 in all.
    EXPECT_EQ(Call(QStringLiteral("khclear")),
        QStringLiteral("零售客户清理完成：清除了2个零售客户；保留了7个仍有往来的零售客户（有借进借出商品2个，持有储值卡1个，有积分1个，有单据或草稿3个）。"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const qint64 expected = c.id == 8 || c.id == 9 ? 0 : 1;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from customer where id=?"), { c.id }), expected);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from customerbl where customerid=?"), { c.id }), expected);
    }
    // Nothing left to clear: the plain answer.
    EXPECT_EQ(Call(QStringLiteral("khclear")),
        QStringLiteral("零售客户清理完成：清除了0个零售客户；保留了7个仍有往来的零售客户（有借进借出商品2个，持有储值卡1个，有积分1个，有单据或草稿3个）。"));
}

TEST_F(ClosingYear, PurgeWithoutRetailCustomersAnswersTrue)
{
    // Only a supplier: no retail customer to look at, so the reply is the bare "true".
    Sql(QStringLiteral("insert into customer (id, number, name, class) values (1, 'S1', '供', '/供货商')"));
    EXPECT_EQ(Call(QStringLiteral("khclear")), QStringLiteral("true"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customer")), 1);
}

TEST_F(ClosingYear, PurgeStopsAtAFailureKeepingTheCustomersDeletedBefore)
{
    for (qint64 id : { 1, 2, 3 })
        Sql(QStringLiteral("insert into customer (id, number, name, class) values (?, 'C', '客', '/零售客户')"), { id });
    // Customer 2 has a customerbz row whose delete the trigger aborts.
    Sql(QStringLiteral("insert into customerbz (id, customerid) values (1, 2)"));
    Sql(QStringLiteral("create trigger forced before delete on customerbz begin select raise(abort, 'forced failure'); end"));
    EXPECT_EQ(Call(QStringLiteral("khclear")), QStringLiteral("false"));
    // 1 is gone and stays gone, 2 failed with its rows intact, and 3 was not reached: each
    // customer is deleted on its own, not in one transaction for all.
    EXPECT_EQ(Text(QStringLiteral("select group_concat(id) from customer")), QStringLiteral("2,3"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customerbz")), 1);
}

} // namespace
