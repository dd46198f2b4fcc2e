// What a clerk with a login sends over the wire past his windows: each call
// that writes settings, files or the books holds to the right its window
// asks for, and a card move holds to amounts and dates a document would.
// Each probe is refused and changes nothing.
#include "bookinvariants.h"
#include "maintenancefixture.h"

#include <QDir>

namespace {

class ClerkProbes : public MaintenanceFixture {
protected:
    // Past the opening stage (the month from 2024-01-01); a card C9
    // holding 100; a draft purchase (1); 店员 (id 5) may enter and audit
    // sales and move cards, 帮手 (id 6) holds no right.
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        PastOpeningStage(kDb);
        Exec(kDb, QStringLiteral("insert into customer (id, name, class, ysuplimit) values (1, '王五', '/零售客户', 0), (2, '赵六', '/批发客户', 10)"));
        // A wholesale sale on credit beyond its customer's limit (2).
        Exec(kDb, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, cjmoney, sfmoney) "
                                 "values (2, '批发单', '2024-03-01', 'false', 'false', 2, 1, 50, 0)"));
        Exec(kDb, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, zk, je) values (1, 2, 1, 1, 50, 1, 50)"));
        Exec(kDb, QStringLiteral("insert into card (id, number, customerid, ljmoney, qcmoney) values (1, 'C9', 1, 100, 100)"));
        Exec(kDb, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback) values (1, '进货单', '2024-03-01', 'false', 'false')"));
        Exec(kDb, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '护理液', '/护理产品', 4)"));
        Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 50)"));
        Exec(kDb, QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('maincheck','card','customer','goods','storegoods','detailcheck')"));
        Exec(kDb, QStringLiteral("insert into userinfo (id, number, name) values (5, '05', '店员'), (6, '06', '帮手')"));
        int id = 900;
        for (const char* right : { "零售单录入权限", "销售单审核权限", "储值卡充值权限", "储值卡消费权限" })
            Exec(kDb, QStringLiteral("insert into userright (id, userid, rightid, ifhave) select ?, 5, id, 'true' from rightinfo where name=?"),
                 { ++id, QString::fromUtf8(right) });
    }
    static QString Answer(const std::function<QString()>& send)
    {
        try {
            return send();
        } catch (const ServerError& e) {
            return e.text();
        }
    }
    static QString Lacking(const char* right) { return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(QString::fromUtf8(right)); }
    static QStringList Faults()
    {
        QStringList faults;
        Direct(kDb, [&](QSqlDatabase& d) { faults = books::SubjectFaults(d) + books::BalanceFaults(d); });
        return faults;
    }
};

TEST_F(ClerkProbes, EachProbeIsRefusedAndChangesNothing)
{
    auto boss = LoggedIn();
    const QString sale = Sell(*boss, 1, 20);
    ASSERT_GT(sale.toLongLong(), 0) << sale.toStdString();
    auto clerk = LoggedIn(QStringLiteral("店员"));
    auto helper = LoggedIn(QStringLiteral("帮手"));
    // 店员 on a day before the open month.
    auto late = LoggedIn(QStringLiteral("店员"), QStringLiteral("2023-12-31"));
    const QString before = SetText();
    const struct {
        WireClient* who;
        const char* method;
        QStringList args;
        QString refusal;
    } probes[] = {
        // settings, files and the books, each with its window's right
        { clerk.get(), "xtpz", { QString() }, Lacking("系统配置权限") },
        { clerk.get(), "dcalldata", { QString() }, Lacking("导出数据给分店") },
        { clerk.get(), "fdtozb", { QString() }, Lacking("导出数据给总部") },
        { clerk.get(), "errorcl", {}, QStringLiteral("只有超级用户才有此项操作的权限。") },
        { clerk.get(), "copygz", { QStringLiteral("2024|01|2024|02") }, Lacking("工资管理权限") },
        { clerk.get(), "makejhdd_main", {}, Lacking("进货订货权限") },
        { clerk.get(), "writebegininfo", { QStringLiteral("期初库存商品录入"), QStringLiteral("修改"), QStringLiteral("1"), QString(),
              QStringLiteral("qckcnumber=^=99|^|qckcmoney=^=990") }, Lacking("期初库存商品录入权限") },
        { clerk.get(), "writeinfo", { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("自动编号配置|零售单|X") },
              Lacking("系统配置权限") },
        { clerk.get(), "writeinfo", { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("标识|maincheck|0") },
              Lacking("系统配置权限") },
        { helper.get(), "writeinfo", { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("短信管理|用户|x") }, Lacking("短信管理权限") },
        // audits and reversals
        { clerk.get(), "shcheck", { QStringLiteral("进货单"), QStringLiteral("1"), QStringLiteral("审核"), QString() }, Lacking("进货单审核权限") },
        { clerk.get(), "shcheck", { QStringLiteral("零售单"), sale, QStringLiteral("反冲"), QString() }, Lacking("红字反冲权限") },
        { helper.get(), "shcheck", { QStringLiteral("零售单"), sale, QStringLiteral("反冲"), QString() }, Lacking("销售单审核权限") },
        { clerk.get(), "shcheck", { QStringLiteral("批发单"), QStringLiteral("2"), QStringLiteral("审核"), QStringLiteral("yes") },
              QStringLiteral("对不起，您不能审核有超额应收款的批发单。") },
        // card moves: the rights, the amounts, the month
        { helper.get(), "cardinout", { QStringLiteral("充值|C9|10|") }, Lacking("储值卡充值权限") },
        { helper.get(), "cardinout", { QStringLiteral("消费|C9|10|") }, Lacking("储值卡消费权限") },
        { clerk.get(), "cardinout", { QStringLiteral("充值|C9|-300|") }, QStringLiteral("储值卡充值的金额必须大于零。") },
        { clerk.get(), "cardinout", { QStringLiteral("消费|C9|-500|") }, QStringLiteral("储值卡消费的金额必须大于零。") },
        { clerk.get(), "cardinout", { QStringLiteral("充值|C9|0|") }, QStringLiteral("储值卡充值的金额必须大于零。") },
        { clerk.get(), "cardinout", { QStringLiteral("充值|C9|abc|") }, QStringLiteral("储值卡充值失败。") },
        { clerk.get(), "cardinout", { QStringLiteral("充值|C9|nan|") }, QStringLiteral("金额或数量超出范围。") },
        { clerk.get(), "cardinout", { QStringLiteral("充值|C9|100.005|") }, QStringLiteral("金额【100.005】不是整分的金额，金额只能录入到分。") },
        { clerk.get(), "cardinout", { QStringLiteral("消费|C9|0.001|") }, QStringLiteral("金额【0.001】不是整分的金额，金额只能录入到分。") },
        { late.get(), "cardinout", { QStringLiteral("充值|C9|10|") },
              QStringLiteral("当前日期小于本月的起始日期，不能进行储值卡充值，请调整当前日期后再操作。本月的起始日期是：2024-01-01") },
        { late.get(), "cardinout", { QStringLiteral("消费|C9|10|") },
              QStringLiteral("当前日期小于本月的起始日期，不能进行储值卡消费，请调整当前日期后再操作。本月的起始日期是：2024-01-01") },
    };
    for (const auto& p : probes)
        EXPECT_EQ(Answer([&] { return p.who->call(QString::fromUtf8(p.method), p.args); }), p.refusal)
            << p.method << " " << p.args.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(SetText(), before);
    EXPECT_TRUE(QDir(Outtemp()).isEmpty(QDir::Files)) << "no package was written";

    // The same clerk's moves in whole cents on a day of the month go
    // through, and the books hold.
    EXPECT_EQ(clerk->call(QStringLiteral("cardinout"), { QStringLiteral("充值|C9|10.05|") }), QStringLiteral("true"));
    EXPECT_EQ(clerk->call(QStringLiteral("cardinout"), { QStringLiteral("消费|C9|0.05|") }), QStringLiteral("true"));
    EXPECT_DOUBLE_EQ(One(kDb, QStringLiteral("select ljmoney from card where id=1")).toDouble(), 110);
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join('\n').toStdString();
}

} // namespace
