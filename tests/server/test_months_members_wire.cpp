// Months closed by the dates of their documents, and member customers kept
// one to a card, with points as the shop reads them, through a real server;
// the books checked after every step.
#include "bookinvariants.h"
#include "documentwirefixture.h"

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::Items;

class MonthsMembers : public DocumentWireFixture {
protected:
    // Past the opening stage, in a month from 2024-01-01: store 1 holding 10
    // frames worth 50, a retail customer (1), a wholesale customer (2), a
    // supplier (3), an expense (103) and a bank account (104).
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(Db);
        Exec(Db, QStringLiteral("insert into goods (id, number, name, class, jhprice, lsprice) values (1, 'G1', '镜架', '/镜架', 5, 100)"));
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 50)"));
        SeedCounterparts(Db);
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods','monthtable')"));
    }

    static QString Audit(WireClient& client, const QString& type, const QString& id)
    {
        return client.call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), QString() });
    }
    static QString Cash() { return One(Db, QStringLiteral("select id from subject where name='现金'")).toString(); }
    static double Number(const QString& sql, const QVariantList& binds = {}) { return One(Db, sql, binds).toDouble(); }
    static qint64 Count(const QString& sql) { return One(Db, sql).toLongLong(); }

    // A retail sale of one frame for the amount, paid in cash, dated day.
    static QString Sale(WireClient& client, const QString& day, double amount, const Items& extra = {})
    {
        return Save(client, QStringLiteral("零售单"),
            Items { { "rq", day }, { "chstoreid", "1" }, { "cjmoney", QString::number(amount) }, { "sfmoney", QString::number(amount) },
                { "subjectid", Cash() } }
                + extra,
            { { { "goodsid", "1" }, { "number", "1" }, { "price", QString::number(amount) }, { "je", QString::number(amount) },
                { "zk", "1" } } });
    }

    // The books hold: debits = credits in each document, every subject is its
    // opening value plus its journal, and its closed months plus its open
    // month; each closed month's profit is its income less its expense.
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) {
            faults += books::BalanceFaults(d);
            faults += books::Rows(d,
                QStringLiteral("select 'subject ' || s.name || ' ' || s.ljmoney || ' journal ' || "
                               "(select total(j.zjmoney)-total(j.jsmoney) from subchange j where j.subjectid=s.id) from subject s "
                               "where round((s.ljmoney-coalesce(s.qcmoney,0))*100) <> "
                               "round((select total(j.zjmoney)-total(j.jsmoney) from subchange j where j.subjectid=s.id)*100)"));
            faults += books::Rows(d,
                QStringLiteral("select 'months of ' || s.name from subject s where s.name<>'利润' and "
                               "round((s.ljmoney-coalesce(s.qcmoney,0)-s.bymoney-coalesce((select sum(m.bymoney) from submonth m "
                               "where m.subjectid=s.id),0))*100)<>0"));
            faults += books::Rows(d,
                QStringLiteral("select 'profit of month ' || p.monthid from submonth p join subject ps on ps.id=p.subjectid and ps.name='利润' "
                               "where round((p.bymoney-coalesce((select sum(m.bymoney) from submonth m join subject s on s.id=m.subjectid "
                               "where m.monthid=p.monthid and s.class like '/收入成果类%'),0)+coalesce((select sum(m.bymoney) from submonth m "
                               "join subject s on s.id=m.subjectid where m.monthid=p.monthid and s.class like '/费用成本类%'),0))*100)<>0"));
            faults += books::Rows(d,
                QStringLiteral("select 'stock ' || kcmoney || ' against 库存商品 ' || (select ljmoney from subject where name='库存商品') "
                               "from (select total(kcmoney) as kcmoney from storegoods) "
                               "where round(kcmoney*100) <> round((select ljmoney from subject where name='库存商品')*100)"));
        });
        return faults;
    }
    static void SetOpeningStockSubject()
    {
        Exec(Db, QStringLiteral("update subject set qcmoney=50, ljmoney=50 where name='库存商品'"));
        Exec(Db, QStringLiteral("update subject set qcmoney=50, ljmoney=50 where name='期初资本'"));
    }
    static QStringList Month(const QString& name)
    {
        QStringList rows;
        Direct(Db, [&](QSqlDatabase& d) {
            rows = books::Rows(d,
                QStringLiteral("select s.name || ' ' || m.bymoney from submonth m join subject s on s.id=m.subjectid "
                               "join monthtable t on t.id=m.monthid where t.yf='%1' and m.bymoney<>0 order by s.id")
                    .arg(name));
        });
        return rows;
    }
};

} // namespace

// March closed, April's documents audited, the close undone and March
// closed again on its last day: March keeps its own days only, and April's
// documents stay in the open month that starts on April 1st.
TEST_F(MonthsMembers, AMonthClosedAgainKeepsTheLaterDocumentsInTheNextMonth)
{
    SetOpeningStockSubject();
    auto client = LoggedIn();
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-31") });
    ASSERT_EQ(Audit(*client, QStringLiteral("零售单"), Sale(*client, QStringLiteral("2024-03-10"), 30)), QStringLiteral("true"));
    ASSERT_EQ(client->call(QStringLiteral("yjc"), { QStringLiteral("2024-03") }), QStringLiteral("月结存已完成,从现在开始进入下一个月。"));
    const QStringList march = Month(QStringLiteral("2024-03"));
    ASSERT_FALSE(march.isEmpty());
    EXPECT_EQ(Faults(), QStringList());

    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-04-05") });
    ASSERT_EQ(Audit(*client, QStringLiteral("零售单"), Sale(*client, QStringLiteral("2024-04-05"), 200)), QStringLiteral("true"));
    const QString purchase = Save(*client, QStringLiteral("进货单"),
        { { "rq", "2024-04-05" }, { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "150" }, { "sfmoney", "150" },
            { "subjectid", Cash() } },
        { { { "goodsid", "1" }, { "number", "10" }, { "price", "15" }, { "je", "150" }, { "zk", "1" } } });
    ASSERT_EQ(Audit(*client, QStringLiteral("进货单"), purchase), QStringLiteral("true"));
    const double aprilCash = Number(QStringLiteral("select bymoney from subject where name='现金'"));
    EXPECT_DOUBLE_EQ(aprilCash, 50);

    ASSERT_EQ(client->call(QStringLiteral("fyj")), QStringLiteral("反月结已完成。"));
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-31") });
    ASSERT_EQ(client->call(QStringLiteral("yjc"), { QStringLiteral("2024-03") }), QStringLiteral("月结存已完成,从现在开始进入下一个月。"));

    EXPECT_EQ(Month(QStringLiteral("2024-03")), march) << "March holds none of April's movements";
    EXPECT_EQ(One(Db, QStringLiteral("select qsdate from monthtable where yf='本月'")).toString(), QStringLiteral("2024-04-01"));
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select bymoney from subject where name='现金'")), aprilCash);
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select bymoney from subject where name='销售收入'")), 200);
    EXPECT_EQ(Faults(), QStringList());

    // April closes with its own documents.
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-04-30") });
    ASSERT_EQ(client->call(QStringLiteral("yjc"), { QStringLiteral("2024-04") }), QStringLiteral("月结存已完成,从现在开始进入下一个月。"));
    EXPECT_DOUBLE_EQ(Number(QStringLiteral("select m.bymoney from submonth m join subject s on s.id=m.subjectid "
                                           "join monthtable t on t.id=m.monthid where t.yf='2024-04' and s.name='现金'")),
        aprilCash);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from subject where bymoney<>0")), 0);
    EXPECT_EQ(Faults(), QStringList());
}

// A sale never gives a member card that another customer holds to a new or
// another customer: the save is refused naming the holder, and nothing is
// stored.
TEST_F(MonthsMembers, ASaleNeverGivesAnotherCustomersCardToASecondCustomer)
{
    SetOpeningStockSubject();
    Exec(Db, QStringLiteral("update customer set hykh='5555', number='R1', name='张三' where id=1"));
    Exec(Db, QStringLiteral("insert into customer (id, number, name, class) values (4, 'R4', '李四', '/零售客户')"));
    Exec(Db, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name='customer'"));
    auto client = LoggedIn();
    const QString refusal = QStringLiteral("会员卡号【5555】已被客户【张三】使用，一张会员卡只能属于一个客户，请重新输入会员卡号。");
    const struct {
        const char* what;
        Items header;
    } cases[] = {
        { "a new customer typed with the card", { { "khname", "新客乙" }, { "hykh", "5555" } } },
        { "another customer with the card", { { "customerid", "4" }, { "hykh", "5555" } } },
    };
    const qint64 customers = Count(QStringLiteral("select count(*) from customer"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sale(*client, QStringLiteral("2024-03-01"), 100, c.header), refusal);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from customer")), customers);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from customer where hykh='5555'")), 1);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), 0);
    }
    // The holder's own sale and a new customer with a card of its own go through.
    const QString own = Sale(*client, QStringLiteral("2024-03-01"), 100, { { "customerid", "1" }, { "hykh", "5555" } });
    EXPECT_GT(own.toLongLong(), 0) << own.toStdString();
    const QString fresh = Sale(*client, QStringLiteral("2024-03-01"), 100, { { "khname", "新客乙" }, { "hykh", "6666" } });
    ASSERT_GT(fresh.toLongLong(), 0) << fresh.toStdString();
    EXPECT_EQ(One(Db, QStringLiteral("select name from customer where hykh='6666'")).toString(), QStringLiteral("新客乙"));
    EXPECT_EQ(Audit(*client, QStringLiteral("零售单"), own), QStringLiteral("true"));
    EXPECT_EQ(Faults(), QStringList());
}

// Points by the deal amount are kept to two decimals before the member
// ladder reads them: a rate of 0.29 on 100 reaches the step of 29.
TEST_F(MonthsMembers, PointsByAmountReachTheMemberStepTheyShow)
{
    Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='打折配置' and name='销售时按成交金额积分'"));
    Exec(Db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (9102, '打折配置', '29', '0.9'), "
                            "(9103, '打折配置', '1000', '0.8')"));
    Exec(Db, QStringLiteral("update customer set hykh='C1' where id=1"));
    Exec(Db, QStringLiteral("insert into customer (id, number, name, class, hykh) values (5, 'R5', '介绍人', '/零售客户', 'C5')"));
    Exec(Db, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name='customer'"));
    Exec(Db, QStringLiteral("update storegoods set kcnumber=1000, kcmoney=5000 where id=1"));
    Exec(Db, QStringLiteral("update subject set qcmoney=5000, ljmoney=5000 where name in ('库存商品','期初资本')"));
    auto client = LoggedIn();
    const struct {
        const char* rate;
        double deal;
        double points; // the buyer's points after the sale
        const char* level;
    } cases[] = {
        { "0.29", 100, 29, "一级会员" },
        { "0.57", 100, 57, "一级会员" },
        { "0.58", 200, 116, "一级会员" },
        { "1.13", 100, 113, "一级会员" },
        { "1.15", 1500, 1725, "二级会员" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Exec(Db, QStringLiteral("update systemset set f_param=? where mkey='打折配置' and name='销售时按成交金额积分'"), { QString::fromUtf8(c.rate) });
        Exec(Db, QStringLiteral("update customer set jf=0, hyjb='' where id=1"));
        const QString sale = Sale(*client, QStringLiteral("2024-03-01"), c.deal, { { "customerid", "1" }, { "hykh", "C1" } });
        ASSERT_EQ(Audit(*client, QStringLiteral("零售单"), sale), QStringLiteral("true"));
        EXPECT_EQ(One(Db, QStringLiteral("select jf from customer where id=1")).toDouble(), c.points);
        EXPECT_EQ(One(Db, QStringLiteral("select hyjb from customer where id=1")).toString(), QString::fromUtf8(c.level));
        EXPECT_EQ(One(Db, QStringLiteral("select jfchange from maincheck where id=?"), { sale }).toDouble(), c.points);
    }
    // With an introducer at a third: both shares at two decimals, adding up
    // to the document's points.
    Exec(Db, QStringLiteral("update systemset set f_param='0.29' where mkey='打折配置' and name='销售时按成交金额积分'"));
    Exec(Db, QStringLiteral("update systemset set f_value='0.3333' where mkey='打折配置' and name='介绍人的积分比率'"));
    Exec(Db, QStringLiteral("update customer set jf=0, hyjb='' where id in (1, 5)"));
    const QString sale = Sale(*client, QStringLiteral("2024-03-01"), 100, { { "customerid", "1" }, { "hykh", "C1" }, { "jsrid", "5" } });
    ASSERT_EQ(Audit(*client, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    const double buyer = One(Db, QStringLiteral("select jf from customer where id=1")).toDouble();
    const double introducer = One(Db, QStringLiteral("select jf from customer where id=5")).toDouble();
    EXPECT_EQ(introducer, 9.67);
    EXPECT_EQ(buyer, 19.33);
    // The reversal takes back exactly what was credited.
    EXPECT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), sale, QStringLiteral("反冲"), QString() }),
        QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select jf from customer where id=1")).toDouble(), 0);
    EXPECT_EQ(One(Db, QStringLiteral("select jf from customer where id=5")).toDouble(), 0);
    EXPECT_EQ(Faults(), QStringList());
}

// A reset is a points change like any other: recorded, so the points list
// explains the zero. A sale reversed after the reset takes back only what
// the member still holds; what it cannot take back is recorded beside it.
TEST_F(MonthsMembers, AResetIsRecordedAndAReversalNeverTakesPointsBelowZero)
{
    Exec(Db, QStringLiteral("update systemset set f_value='true', f_param='0.3' where mkey='打折配置' and name='销售时按成交金额积分'"));
    Exec(Db, QStringLiteral("update customer set hykh='C1', qcjf=50, jf=50 where id=1"));
    Exec(Db, QStringLiteral("update customer set hykh='C2', qcjf=0, jf=5 where id=2"));
    Exec(Db, QStringLiteral("update storegoods set kcnumber=1000, kcmoney=5000 where id=1"));
    Exec(Db, QStringLiteral("update subject set qcmoney=5000, ljmoney=5000 where name in ('库存商品','期初资本')"));
    auto client = LoggedIn();
    const QString sale = Sale(*client, QStringLiteral("2024-03-01"), 100, { { "customerid", "1" }, { "hykh", "C1" } });
    ASSERT_EQ(Audit(*client, QStringLiteral("零售单"), sale), QStringLiteral("true"));
    ASSERT_EQ(One(Db, QStringLiteral("select jf from customer where id=1")).toDouble(), 80);
    EXPECT_EQ(Faults(), QStringList());

    // The reset of the listed customers (customer 2 is not listed).
    EXPECT_EQ(client->call(QStringLiteral("resetpoints"), { QStringLiteral("where customer.id=1") }), QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select qcjf||'/'||jf from customer where id=1")).toString(), QStringLiteral("0.0/0.0"));
    EXPECT_EQ(One(Db, QStringLiteral("select jf from customer where id=2")).toDouble(), 5);
    auto records = [] {
        QStringList rows;
        Direct(Db, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, QStringLiteral("select jfchange, zy, ifcheck, ifrollback from maincheck where djtype='积分调整' "
                                                       "and customerid=1 order by id"));
            while (q.next())
                rows << QString::number(q.value(0).toDouble()) + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                        + q.value(2).toString() + QLatin1Char('/') + q.value(3).toString();
        });
        return rows;
    };
    EXPECT_EQ(records(), QStringList { QStringLiteral("-80 积分清零 true/false") });
    EXPECT_EQ(Faults(), QStringList());

    // The reversal: nothing below zero, the 30 it could not take recorded.
    const QString number = One(Db, QStringLiteral("select number from maincheck where id=?"), { sale }).toString();
    ASSERT_EQ(client->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), sale, QStringLiteral("反冲"), QString() }),
              QStringLiteral("true"));
    EXPECT_EQ(One(Db, QStringLiteral("select jf from customer where id=1")).toDouble(), 0);
    EXPECT_EQ(records(), (QStringList { QStringLiteral("-80 积分清零 true/false"),
                                        QStringLiteral("30 反冲单据【") + number + QStringLiteral("】时积分不足，未扣回的积分 true/false") }));
    EXPECT_EQ(Faults(), QStringList());
}
